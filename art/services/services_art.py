"""The player services' and the ad library's art: the privacy banner's close button, the
cross-promotion panel (tile, top bar, the maker's word mark, close, header icon, badges, the
more-games button) and the icons of the built-in game lists, the banner frame and the house
banner, and the house ads' star sheet and user icon. Each picture is an SVG drawing rendered to
its 1x file and "-hd" twin.

    services_art.py list                      one line per image: path width height
    services_art.py render PATH RES SVG_DIR   writes the SVG of PATH and renders PATH and its twin
    services_art.py preview RES OUT.png       every picture on a checkerboard, with the bitmap font's
                                              digits, for looking them over
"""
import json
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # the shared drawing kit
import svgkit  # noqa: E402
from svgkit import (Doc, circle, data_uri, ellipse, fmt, group, hd_name, line, mix, path, rect,  # noqa: E402
                    smooth, star, text, tr)

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")  # the JSON files, copied as they stand into the resources

# The maker's colours: a warm violet with a sunny orange, on white.
VIOLET = "#6b4bd8"
VIOLET_DARK = "#4a2fa8"
ORANGE = "#ff9a1f"
ORANGE_DARK = "#e0700a"
RED = "#f0414f"
RED_DARK = "#b81d2c"
GREEN = "#3fbf5a"
GREEN_DARK = "#238a3b"
INK = "#35285c"
ROUND = "Comfortaa, DejaVu Sans, sans-serif"


def shadow(d, shape, dy=1.2, op=0.25):
    """A soft drop shadow of a shape, drawn under it."""
    return group(shape, transform=tr(0, dy), opacity=op, filter=d.blur(0.8))


def cross_mark(cx, cy, s, colour="#ffffff", width=None):
    """A close cross of arm half-length s."""
    w = width or s * 0.55
    return group(line(cx - s, cy - s, cx + s, cy + s, stroke=colour, stroke_width=w, stroke_linecap="round"),
                 line(cx - s, cy + s, cx + s, cy - s, stroke=colour, stroke_width=w, stroke_linecap="round"))


def round_button(d, size, top, bottom, rim, mark):
    """A glossy round button filling a size x size picture with a margin for its shadow."""
    c = size / 2
    r = size / 2 - 1.6
    body = circle(c, c - 0.4, r, fill=d.linear([(0, top), (1, bottom)]), stroke=rim, stroke_width=1.4)
    gloss = ellipse(c, c - r * 0.45, r * 0.62, r * 0.32, fill="#ffffff", opacity=0.35)
    return [shadow(d, circle(c, c - 0.4, r, fill="#000000"), dy=0.8), body, gloss, mark]


# -- privacy notice -----------------------------------------------------------------------------

def gdpr_cancel():
    d = Doc(25, 25)
    d.add(*round_button(d, 25, "#8c93a8", "#5d6479", "#454b5e", cross_mark(12.5, 12.1, 4.2, width=2.4)))
    return d


# -- cross-promotion ----------------------------------------------------------------------------

def pattern():
    """A 128 x 128 tile of the panel's background: a pale violet field with soft game shapes, every
    shape whole inside the tile, so the tiles repeat without seams."""
    d = Doc(128, 128)
    d.add(rect(0, 0, 128, 128, fill="#f1ecff"))
    soft = "#e1d8fb"
    shapes = [
        group(star_shape(0, 0, 9, soft), transform=tr(20, 22, 12)),
        group(pad_shape(soft), transform=tr(84, 26, -14, 0.75)),
        circle(58, 64, 7, fill=soft),
        group(star_shape(0, 0, 7, soft), transform=tr(106, 80, -8)),
        group(heart_shape(soft), transform=tr(28, 94, -10, 0.8)),
        circle(78, 108, 5, fill=soft),
        circle(112, 118, 3, fill=soft),
        circle(10, 60, 3.5, fill=soft),
        circle(50, 12, 3, fill=soft),
    ]
    d.add(*shapes)
    return d


def star_shape(cx, cy, r, fill):
    return path(star(cx, cy, r, r * 0.5, round_=True), fill=fill)


def heart_shape(fill):
    return path("M0,11 C-10,4 -14,-2 -14,-7 C-14,-12 -10,-14 -6,-14 C-3,-14 -1,-12 0,-10 C1,-12 3,-14 6,-14 "
                "C10,-14 14,-12 14,-7 C14,-2 10,4 0,11 Z", fill=fill)


def pad_shape(fill, buttons="#ffffff", outline=None, sw=0):
    """A game pad centred on the origin, 44 wide."""
    body = ("M-14,-11 L14,-11 C20,-11 22,-8 23,-3 L26,10 C27,15 24,18 20,16 L12,11 L-12,11 L-20,16 "
            "C-24,18 -27,15 -26,10 L-23,-3 C-22,-8 -20,-11 -14,-11 Z")
    return group(
        path(body, fill=fill, stroke=outline, stroke_width=sw or None, stroke_linejoin="round"),
        rect(-15.5, -2.5, 9, 3, 1, fill=buttons), rect(-12.5, -5.5, 3, 9, 1, fill=buttons),
        circle(10, -3, 2, fill=buttons), circle(15, 1, 2, fill=buttons))


def white_bg():
    """The panel's top bar, stretched across the screen: white, with a soft shade along its foot."""
    d = Doc(32, 53)
    d.add(rect(0, 0, 32, 53, fill=d.linear([(0, "#ffffff"), (0.86, "#ffffff"), (0.93, "#efeaf9"), (1, "#d8cff0")])))
    return d


def kavuro_logo():
    """The maker's name as a friendly word mark: rounded bold letters, each a little tilted and
    coloured, on a white rim, with a small star over the first letter."""
    d = Doc(70, 40)
    letters = "kavuro"
    colours = [VIOLET, ORANGE, "#2fa8e0", GREEN, "#f0506e", VIOLET]
    x0, step, y = 9.2, 10.3, 28
    rims, faces = [], []
    for i, (ch, c) in enumerate(zip(letters, colours)):
        x = x0 + i * step
        rot = (-6, 4, -3, 5, -4, 3)[i]
        bob = (0, -1.2, 0.6, -0.8, 0.4, -1)[i]
        t = tr(x, y + bob, rot)
        rims.append(group(text(0, 0, ch, 18, "#ffffff", family=ROUND, stroke="#ffffff", stroke_width=5,
                               stroke_linejoin="round"), transform=t))
        faces.append(group(text(0, 0, ch, 18, c, family=ROUND, stroke=mix(c, "#000000", 0.3), stroke_width=0.8,
                                stroke_linejoin="round"), transform=t))
    d.add(group(*rims, transform=tr(0, 0.9), opacity=0.25, filter=d.blur(0.7)))
    d.add(*rims, *faces)
    d.add(path(star(9, 7.5, 4.2, 1.9, round_=True), fill="#ffd23a", stroke=ORANGE_DARK, stroke_width=0.7))
    return d


def close_button():
    d = Doc(38, 38)
    d.add(*round_button(d, 38, "#ff6b76", RED, RED_DARK, cross_mark(19, 18.5, 6.5, width=3.6)))
    return d


def console_icon():
    d = Doc(30, 28)
    d.add(group(shadow(d, pad_shape("#000000")), pad_shape(VIOLET, outline=VIOLET_DARK, sw=1.4),
                transform=tr(15, 14.5, 0, 0.5)))
    return d


def burst(cx, cy, r, points=12):
    pts = []
    for i in range(points * 2):
        a = math.pi * i / points - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.82
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth(pts, k=0.5)


def new_badge(size, label_size, points):
    """A "new" badge: a red starburst with the word on it."""
    d = Doc(size, size)
    c = size / 2
    r = size / 2 - 1.4
    shape = burst(c, c, r, points)
    d.add(shadow(d, path(shape, fill="#000000"), dy=0.6, op=0.3),
          path(shape, fill=d.linear([(0, "#ff6a5a"), (1, "#e52a3a")]), stroke=RED_DARK, stroke_width=1),
          text(c, c + label_size * 0.36, "NEW", label_size, "#ffffff", family="DejaVu Sans, sans-serif",
               stroke=RED_DARK, stroke_width=label_size * 0.12, stroke_linejoin="round",
               letter_spacing=-0.3),
          text(c, c + label_size * 0.36, "NEW", label_size, "#ffffff", family="DejaVu Sans, sans-serif",
               letter_spacing=-0.3))
    return d


def download_button():
    """The badge of an app already seen: a green round button with a downward arrow."""
    d = Doc(30, 30)
    arrow = path("M15,7.5 L15,18.5 M10,14 L15,19 L20,14", fill="none", stroke="#ffffff", stroke_width=2.8,
                 stroke_linecap="round", stroke_linejoin="round")
    tray = path("M9,21.5 L21,21.5", fill="none", stroke="#ffffff", stroke_width=2.4, stroke_linecap="round")
    d.add(*round_button(d, 30, "#66d97c", GREEN, GREEN_DARK, group(arrow, tray)))
    return d


def app_tiles(d, x, y, size, gap):
    """Four little app icons in a square, the more-games button's face."""
    out = []
    fills = [(ORANGE, "star"), ("#2fa8e0", "heart"), (GREEN, "pad"), ("#f0506e", "dot")]
    for i, (c, sym) in enumerate(fills):
        tx = x + (i % 2) * (size + gap)
        ty = y + (i // 2) * (size + gap)
        out.append(rect(tx, ty, size, size, size * 0.26, fill=c, stroke=mix(c, "#000000", 0.3), stroke_width=1))
        cx, cy, k = tx + size / 2, ty + size / 2, size / 30
        if sym == "star":
            out.append(path(star(cx, cy, 9 * k, 4.4 * k, round_=True), fill="#ffffff"))
        elif sym == "heart":
            out.append(group(heart_shape("#ffffff"), transform=tr(cx, cy + 1 * k, 0, 0.62 * k)))
        elif sym == "pad":
            out.append(group(pad_shape("#ffffff", buttons=c), transform=tr(cx, cy, 0, 0.48 * k)))
        else:
            out.append(circle(cx, cy, 6.5 * k, fill="#ffffff"))
            out.append(circle(cx, cy, 3 * k, fill=c))
    return out


def more_games():
    """The title's more-games button: a violet card with four app icons and "MORE GAMES".

    The title puts its lowest 12 units below the screen's edge: the card runs on down there, like
    a tab rising from the edge, and everything to read or see sits in the 71 units above."""
    d = Doc(88, 83)
    card = rect(3, 2, 82, 84, 16, fill="#000000")
    d.add(shadow(d, card, dy=1.5),
          rect(3, 2, 82, 84, 16, fill=d.linear([(0, "#8a6cf0"), (1, VIOLET)]), stroke=VIOLET_DARK, stroke_width=1.6),
          rect(8, 5.5, 72, 20, 10, fill="#ffffff", opacity=0.14))
    d.add(*app_tiles(d, 25, 6, 17.5, 3))
    d.add(rect(9, 46.5, 70, 17, 8.5, fill="#ffffff", stroke=VIOLET_DARK, stroke_width=1),
          text(44, 58.5, "MORE GAMES", 8.6, VIOLET_DARK, family="DejaVu Sans, sans-serif", letter_spacing=-0.2))
    return d


def more_mini():
    """The small more-games button: a violet pill with a game pad and "MORE"."""
    d = Doc(55, 33)
    pill = rect(2, 2, 51, 28, 14, fill="#000000")
    d.add(shadow(d, pill, dy=1.2),
          rect(2, 2, 51, 28, 14, fill=d.linear([(0, "#8a6cf0"), (1, VIOLET)]), stroke=VIOLET_DARK, stroke_width=1.4),
          group(pad_shape("#ffffff", buttons=VIOLET), transform=tr(15, 16.5, 0, 0.38)),
          text(37, 19.6, "MORE", 8.2, "#ffffff", family="DejaVu Sans, sans-serif", letter_spacing=-0.3))
    return d


# -- the built-in game lists' icons ------------------------------------------------------------------

# The maker's made-up games of the built-in lists: file stem, name, colours and a symbol.
GAMES = [
    ("pet_bakery", "Pet Bakery", ("#ffb347", "#f07b1a"), "cake"),
    ("tiny_dentist", "Tiny Dentist", ("#6fd3ff", "#2a8fd6"), "tooth"),
    ("bubble_farm", "Bubble Farm", ("#8be07a", "#3fa83a"), "bubbles"),
    ("star_chef", "Star Chef", ("#ff8fb8", "#e0457e"), "star"),
]


def game_symbol(kind):
    w = "#ffffff"
    if kind == "cake":
        return group(rect(-20, -2, 40, 20, 5, fill=w), rect(-20, -2, 40, 7, 3, fill="#ffe0ec"),
                     rect(-14, -16, 28, 15, 4, fill=w), path("M-14,-9 q7,5 14,0 q7,5 14,0", fill="none",
                                                              stroke="#ff8fb8", stroke_width=3),
                     rect(-1.5, -27, 3, 11, 1.5, fill="#ffe07a"), ellipse(0, -29, 3, 4, fill="#ff9a1f"))
    if kind == "tooth":
        return group(path("M-17,-18 C-10,-24 -4,-18 0,-18 C4,-18 10,-24 17,-18 C24,-10 18,2 15,14 C13,22 8,24 6,14 "
                          "C5,8 3,4 0,4 C-3,4 -5,8 -6,14 C-8,24 -13,22 -15,14 C-18,2 -24,-10 -17,-18 Z", fill=w),
                     circle(-7, -8, 2.4, fill="#2a3a66"), circle(7, -8, 2.4, fill="#2a3a66"),
                     path("M-5,-1 q5,4 10,0", fill="none", stroke="#2a3a66", stroke_width=2, stroke_linecap="round"))
    if kind == "bubbles":
        return group(circle(-8, 4, 15, fill=w, opacity=0.9), circle(12, -10, 9, fill=w, opacity=0.9),
                     circle(14, 14, 6, fill=w, opacity=0.9), ellipse(-13, -2, 4, 2.5, fill="#3fa83a", opacity=0.5,
                                                                      transform="rotate(-30 -13 -2)"))
    return path(star(0, 0, 24, 11, round_=True), fill=w)


def game_icon(stem, name, colours, kind):
    """A 96 x 130 cell of the panel: the game's rounded icon above its name."""
    d = Doc(96, 130)
    top, bottom = colours
    face = rect(6, 5, 84, 84, 20, fill="#000000")
    d.add(shadow(d, face, dy=2, op=0.3),
          rect(6, 5, 84, 84, 20, fill=d.linear([(0, top), (1, bottom)]), stroke=mix(bottom, "#000000", 0.25),
               stroke_width=2),
          ellipse(48, 24, 34, 14, fill="#ffffff", opacity=0.18),
          group(game_symbol(kind), transform=tr(48, 50, 0, 1.15)))
    words = name.split(" ")
    for i, wd in enumerate(words):
        d.add(text(48, 106 + i * 15, wd, 13, INK, family=ROUND))
    return d


# -- the ad library ------------------------------------------------------------------------------

def banner_frame():
    """The strip behind a banner: plain, a light grey with a darker hairline along its top."""
    d = Doc(570, 60)
    d.add(rect(0, 0, 570, 60, fill="#eeeef2"), rect(0, 0, 570, 1.5, fill="#c9c9d4"))
    return d


HOUSE_BANNER = "kavuro_games"  # the built-in house banner's name, as the JSON data names it


def house_banner(w, h):
    """The maker's own banner: the word mark's colours, a row of app icons and a call to play."""
    d = Doc(w, h)
    d.add(rect(0, 0, w, h, fill=d.linear([(0, "#8a6cf0"), (1, VIOLET)], 0, 0, 1, 0)))
    # soft stars across the band
    for i, (x, y, r) in enumerate(((0.55, 0.25, 5), (0.62, 0.78, 3.5), (0.7, 0.3, 2.5), (0.47, 0.7, 3))):
        d.add(path(star(w * x, h * y, r, r * 0.5, round_=True), fill="#ffffff", opacity=0.18))
    s = h - 12
    icons = []
    shown = 2 if w < 400 else 3  # the narrow banner keeps room for its words
    for i, (stem, name, colours, kind) in enumerate(GAMES[:shown]):
        x = 8 + i * (s + 5)
        icons.append(rect(x, 6, s, s, s * 0.24, fill=colours[1], stroke="#ffffff", stroke_width=1.5))
        icons.append(group(game_symbol(kind), transform=tr(x + s / 2, 6 + s / 2, 0, s / 62)))
    d.add(*icons)
    label_x = 8 + shown * (s + 5) + 6
    size = h * 0.3
    d.add(text(label_x, h / 2 + size * 0.36, "More Kavuro games!", size, "#ffffff", family=ROUND,
               anchor="start"))
    bw, bh = h * 1.5, h * 0.62
    bx, by = w - bw - 8, (h - bh) / 2
    d.add(rect(bx, by, bw, bh, bh / 2, fill=ORANGE, stroke=ORANGE_DARK, stroke_width=1.2),
          text(bx + bw / 2, by + bh / 2 + size * 0.34, "PLAY", size * 0.95, "#ffffff",
               family="DejaVu Sans, sans-serif"))
    return d


# -- house ads ---------------------------------------------------------------------------------

STAR_PATH = star(10, 10.6, 9.4, 4.3)  # one 20 x 20 frame's star
STAR_FRAMES = 11


def star_rate():
    """The rating sheet: 11 frames of 20 x 20 at (2, 2 + 24 (k - 1)): an empty star, then the star
    filled from the left by tenths, a full star last."""
    d = Doc(22, 262)
    for k in range(1, STAR_FRAMES + 1):
        x, y = 2, 2 + 24 * (k - 1)
        fill = (k - 1) / 10
        frame = d.clip(rect(0, 0, 20, 20))
        cut = d.clip(rect(0, 0, 20 * fill, 20))
        gold = d.linear([(0, "#ffd75a"), (1, "#ffa51f")])
        star_el = [path(STAR_PATH, fill="#e3e3ea", stroke="#b9b9c6", stroke_width=0.9, stroke_linejoin="round")]
        if fill > 0:
            star_el.append(group(path(STAR_PATH, fill=gold), clip_path=cut))
            star_el.append(group(path(STAR_PATH, fill="none", stroke="#e08a00", stroke_width=0.9,
                                      stroke_linejoin="round"), clip_path=cut))
        d.add(group(group(*star_el, clip_path=frame), transform=tr(x, y)))
    return d


def person_icon():
    d = Doc(11, 11)
    c = "#9a9aa8"
    d.add(circle(5.5, 3.4, 2.4, fill=c), path("M1.2,10 C1.2,7 3.2,5.9 5.5,5.9 C7.8,5.9 9.8,7 9.8,10 Z", fill=c))
    return d


# -- the inventory ----------------------------------------------------------------------------

INVENTORY = {}


def add(name, w, h, draw):
    INVENTORY[name] = (w, h, draw)


add("images/gdpr_notice/cancel.png", 25, 25, gdpr_cancel)
add("cross_v3/pattern.png", 128, 128, pattern)
add("cross_v3/white_bg.png", 32, 53, white_bg)
add("cross_v3/kavuro.png", 70, 40, kavuro_logo)
add("cross_v3/close_button.png", 38, 38, close_button)
add("cross_v3/console_icon.png", 30, 28, console_icon)
add("cross_v3/new_big.png", 36, 36, lambda: new_badge(36, 10.5, 12))
add("cross_v3/download_button.png", 30, 30, download_button)
add("cross_v3/new_mini.png", 25, 25, lambda: new_badge(25, 7.4, 10))
add("cross_v3/more_kavuro_games.png", 88, 83, more_games)
add("cross_v3/more_kavuro_mini.png", 55, 33, more_mini)
for _g in GAMES:
    add(f"cross_v3/{_g[0]}.png", 96, 130, (lambda g=_g: game_icon(*g)))
add("lib_ads/lib_ads_banner.png", 570, 60, banner_frame)
add(f"lib_ads/{HOUSE_BANNER}_portrait.png", 360, 50, lambda: house_banner(360, 50))
add(f"lib_ads/{HOUSE_BANNER}_landscape.png", 570, 42, lambda: house_banner(570, 42))
add("lib_ads/lib_ads_kavuro/star_rate.png", 22, 262, star_rate)
add("lib_ads/lib_ads_kavuro/person_icon.png", 11, 11, person_icon)


def render(p, res, src):
    w, h, draw = INVENTORY[p]
    svgkit.render(p, w, h, draw(), res, src)


def bitmap_text(res, s, x, y, size, sheet_id):
    """A line in the house ads' bitmap font, drawn from its sheet and table as the engine does."""
    base = os.path.join(res, "lib_ads/lib_ads_kavuro/open_sans_regular_64")
    if not os.path.exists(base + ".json"):
        return ""
    with open(base + ".json") as fh:
        table = json.load(fh)
    glyphs = {c["id"]: c for c in table["chars"]}
    k = size / table["size"]
    out, pen = [], x
    for ch in s:
        g = glyphs.get(ord(ch)) or glyphs.get(ord("?"))
        if g["width"] > 0:
            gx, gy = pen + g["xoffset"] * k, y + g["yoffset"] * k
            out.append(f'<svg x="{fmt(gx)}" y="{fmt(gy)}" width="{fmt(g["width"] * k)}" height="{fmt(g["height"] * k)}" '
                       f'viewBox="{g["x"]} {g["y"]} {g["width"]} {g["height"]}"><use href="#{sheet_id}"/></svg>')
        pen += g["xadvance"] * k
    sheet = (f'<defs><image id="{sheet_id}" width="{table["sheetWidth"]}" height="{table["sheetHeight"]}" '
             f'href="{data_uri(base + ".png")}"/></defs>')
    return sheet + "".join(out)


def preview(res, out):
    """Every picture (the -hd twins) on a checkerboard with its name, and lines in the bitmap font
    (white glyphs, so on a dark strip)."""
    cell, pad, cols = 150, 16, 6
    items = sorted(INVENTORY)
    rows = (len(items) + cols - 1) // cols
    W, H = cols * cell, rows * (cell + pad) + 120
    body = ['<defs><pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
            '<rect width="16" height="16" fill="#d6d6d6"/><rect width="8" height="8" fill="#fff"/>'
            '<rect x="8" y="8" width="8" height="8" fill="#fff"/></pattern></defs>',
            f'<rect width="{W}" height="{H}" fill="#f4f4f4"/>']
    for i, p in enumerate(items):
        w, h, _ = INVENTORY[p]
        x0, y0 = (i % cols) * cell, (i // cols) * (cell + pad)
        s = min(2.0, (cell - 10) / max(w, h))
        iw, ih = w * s, h * s
        x, y = x0 + (cell - iw) / 2, y0 + (cell - ih) / 2
        body.append(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(iw)}" height="{fmt(ih)}" fill="url(#chk)"/>')
        body.append(f'<image x="{fmt(x)}" y="{fmt(y)}" width="{fmt(iw)}" height="{fmt(ih)}" '
                    f'href="{data_uri(os.path.join(res, hd_name(p)))}"/>')
        body.append(f'<text x="{fmt(x0 + cell / 2)}" y="{fmt(y0 + cell + 11)}" font-size="10" '
                    f'font-family="DejaVu Sans, sans-serif" text-anchor="middle">{os.path.basename(p)}</text>')
    y = rows * (cell + pad)
    body.append(f'<rect x="0" y="{y}" width="{W}" height="120" fill="#3a3a48"/>')
    body.append(bitmap_text(res, "1 234 567  -0.5  42", 12, y + 8, 40, "sheet1"))
    body.append(bitmap_text(res, "Open Sans Regular 64 abcxyz ABCXYZ", 12, y + 62, 40, "sheet2"))
    svgkit.render_sheet(out, f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}">{"".join(body)}</svg>')


def main(argv):
    if argv[:1] == ["list"]:
        for p, (w, h, _) in sorted(INVENTORY.items()):
            print(f"{p} {w} {h}")
    elif len(argv) == 4 and argv[0] == "render":
        render(argv[1], argv[2], argv[3])
    elif len(argv) == 3 and argv[0] == "preview":
        preview(argv[1], argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
