"""Pressable buttons, the step icons, speech bubbles, the progress bar, the tool tray, the loading
dots sheet and the small title pieces."""
import math
from svgkit import Doc, circle, ellipse, rect, path, line, group, tr, text, smooth
import icons

# ring colours: (light top, dark bottom, outline)
PALETTES = {
    "blue": ("#7fd0ff", "#2c8fe0", "#1d5f9e"),
    "green": ("#a6ef6a", "#43b02a", "#2a7a18"),
    "orange": ("#ffc766", "#ff8a1f", "#c25a00"),
    "red": ("#ff8a8a", "#e8344a", "#a3142a"),
    "purple": ("#d6a6ff", "#8d4fe0", "#5a2aa0"),
    "pink": ("#ffa8cf", "#f0508f", "#a8245e"),
    "teal": ("#80ecd8", "#1fb59a", "#12786a"),
    "yellow": ("#fff07a", "#ffc21f", "#c28a00"),
}


def _darker(hex_colour, k=0.82):
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    return "#%02x%02x%02x" % (int(r * k), int(g * k), int(b * k))


def round_button(d, w, h, palette, content=None, pressed=False, inner=True, content_scale=1.0):
    """A round, shaded, glossy button. Pressed: sits 2 units lower, darker, smaller shadow."""
    light, dark, edge = PALETTES[palette]
    if pressed:
        light, dark = _darker(light), _darker(dark)
    cx = w / 2
    r = min(w, h - 3) / 2 - 1.5
    cy = r + 1.5 + (2 if pressed else 0)
    ring = d.linear([(0, light), (1, dark)])
    out = [ellipse(cx, cy + (1.2 if pressed else 2.6), r, r, fill="#000000", opacity=0.22),
           circle(cx, cy, r, fill=ring, stroke=edge, stroke_width=1.4)]
    k = r / 28.0
    if inner:
        disc = d.radial([(0, "#ffffff"), (0.75, "#fff9ee"), (1, "#f1e2c9" if not pressed else "#e2d0b2")],
                        0.45, 0.35, 0.7)
        out.append(circle(cx, cy, r - 5.5 * k, fill=disc, stroke=_darker(dark, 0.9), stroke_width=1))
    if content is not None:
        s = k * content_scale * (0.94 if pressed else 1.0)
        out.append(group(content, transform=tr(cx, cy, 0, s)))
    # gloss on the upper rim
    out.append(path(f"M{cx - r * 0.72},{cy - r * 0.52} A{r * 0.9},{r * 0.9} 0 0 1 {cx + r * 0.72},{cy - r * 0.52}",
                    fill="none", stroke="#ffffff", stroke_width=2.2 * k, stroke_linecap="round",
                    opacity=0.35 if pressed else 0.6))
    return group(*out)


def pill_button(d, w, h, palette, content, pressed=False):
    """A rounded-square button for Back and Next (wider than tall)."""
    light, dark, edge = PALETTES[palette]
    if pressed:
        light, dark = _darker(light), _darker(dark)
    off = 2 if pressed else 0
    bw, bh = w - 4, h - 6
    x0, y0 = 2, 1.5 + off
    fill = d.linear([(0, light), (1, dark)])
    rr = bh * 0.42
    out = [rect(x0, y0 + (1.5 if pressed else 3), bw, bh, rr, fill="#000000", opacity=0.22),
           rect(x0, y0, bw, bh, rr, fill=fill, stroke=edge, stroke_width=1.5),
           rect(x0 + 5, y0 + 3, bw - 10, bh * 0.36, bh * 0.18, fill="#ffffff", opacity=0.3 if pressed else 0.45),
           group(content, transform=tr(w / 2, y0 + bh / 2 + 0.5, 0, 1.25 * (0.94 if pressed else 1)))]
    return group(*out)


def icon_button(w, h, palette, icon_fn, pressed, scale=1.06):
    d = Doc(w, h)
    d.add(round_button(d, w, h, palette, icon_fn(d), pressed=pressed, content_scale=scale))
    return d


def back_next(which, pressed):
    d = Doc(65, 59)
    if which == "back":
        d.add(pill_button(d, 65, 59, "orange", icons.arrow(d, -1), pressed))
    else:
        d.add(pill_button(d, 65, 59, "green", icons.arrow(d, 1), pressed))
    return d


def start_button():
    d = Doc(97, 97)
    light, dark, edge = PALETTES["green"]
    r = 44
    cx, cy = 48.5, 46.5
    ring = d.linear([(0, "#c4ff8a"), (1, "#2f9a1c")])
    d.add(circle(cx, cy + 3.5, r, fill="#000000", opacity=0.22),
          circle(cx, cy, r, fill="#ffffff"),
          circle(cx, cy, r - 4, fill=ring, stroke=edge, stroke_width=1.5),
          path(f"M{cx - 30},{cy - 20} A36,36 0 0 1 {cx + 30},{cy - 20}", fill="none", stroke="#ffffff",
               stroke_width=4, stroke_linecap="round", opacity=0.55),
          group(icons.play_triangle(), transform=tr(cx + 4, cy + 1, 0, 1.45)),
          circle(cx, cy, r, fill="none", stroke="#2a7a18", stroke_width=1.2))
    return d


def sound_button(on):
    d = Doc(55, 55)
    glyph = [icons.music_note()]
    if not on:
        glyph.append(line(-15, -15, 15, 15, stroke="#ff4d5e", stroke_width=5.5, stroke_linecap="round"))
        glyph.append(line(-15, -15, 15, 15, stroke="#ffffff", stroke_width=1.5, stroke_linecap="round",
                          opacity=0.5))
    d.add(round_button(d, 55, 55, "purple" if on else "blue", group(*glyph), inner=False, content_scale=0.95))
    return d


def side_menu_arrow(pressed):
    d = Doc(39, 35)
    light, dark, edge = PALETTES["yellow"]
    if pressed:
        light, dark = _darker(light), _darker(dark)
    off = 1.5 if pressed else 0
    fill = d.linear([(0, light), (1, dark)])
    d.add(rect(2, 3 + off + (1 if pressed else 2.5), 35, 28, 12, fill="#000000", opacity=0.2),
          rect(2, 2 + off, 35, 28, 12, fill=fill, stroke=edge, stroke_width=1.4),
          rect(6, 4 + off, 27, 8, 4, fill="#ffffff", opacity=0.35 if pressed else 0.5),
          path(f"M10,{21 + off} L19.5,{10 + off} L29,{21 + off} Z", fill="#ffffff", stroke="#ffffff",
               stroke_width=3.5, stroke_linejoin="round"))
    return d


def side_menu_bg():
    d = Doc(89, 286)
    wood = d.linear([(0, "#8fd3ff"), (1, "#3c9fe0")], 0, 0, 1, 0)
    well = d.linear([(0, "#a9dcf7"), (1, "#c9ebfb")], 0, 0, 1, 0)
    d.add(rect(4, 8, 88, 274, 22, fill="#000000", opacity=0.18),
          rect(2, 4, 90, 274, 22, fill=wood, stroke="#1d5f9e", stroke_width=2),
          rect(12, 22, 66, 242, 14, fill=well, stroke="#2f7fbf", stroke_width=1.5),
          rect(8, 9, 10, 264, 5, fill="#ffffff", opacity=0.35))
    return d


def bar_fill():
    d = Doc(180, 32)
    fill = d.linear([(0, "#b8ff7a"), (0.5, "#5fd63a"), (1, "#33a01f")])
    stripes = "".join(f"M{x},32 L{x + 12},0 L{x + 20},0 L{x + 8},32 Z" for x in range(-20, 190, 20))
    d.add(rect(0, 0, 180, 32, 0, fill=fill),
          path(stripes, fill="#ffffff", opacity=0.18),
          rect(0, 3, 180, 7, 0, fill="#ffffff", opacity=0.35))
    return d


def bar_glass():
    d = Doc(183, 33)
    frame = d.linear([(0, "#ffe08a"), (1, "#f2a422")])
    # a frame ring: outer rounded rect minus the inner window (even-odd)
    outer = "M16.5,0.8 H166.5 A15.7,15.7 0 0 1 166.5,32.2 H16.5 A15.7,15.7 0 0 1 16.5,0.8 Z"
    inner = "M16.5,4.2 H166.5 A12.3,12.3 0 0 1 166.5,28.8 H16.5 A12.3,12.3 0 0 1 16.5,4.2 Z"
    d.add(path(outer + inner, fill=frame, fill_rule="evenodd", stroke="#b86e00", stroke_width=1.2),
          rect(6, 5.5, 171, 7, 3.5, fill="#ffffff", opacity=0.35),
          path(inner, fill="none", stroke="#b86e00", stroke_width=0.8, opacity=0.6))
    return d


def bar_mask():
    # white = the glass window; the mask is centred over the glass window (2 units of black all round)
    d = Doc(184, 36)
    d.add(rect(0, 0, 184, 36, 0, fill="#000000"),
          rect(6.5, 5.5, 174.5, 25, 12.5, fill="#ffffff"))
    return d


# -- speech bubbles -----------------------------------------------------------------------------
def cloud(picture_fn):
    """A puffy thought cloud, its tail towards the pet's head at the lower left."""
    d = Doc(113, 94)
    pts = []
    cx, cy, rx, ry = 60, 42, 49, 36
    for i in range(18):
        a = 2 * math.pi * i / 18
        k = 1.0 if i % 2 == 0 else 0.88
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    shape = smooth(pts)
    fill = d.radial([(0, "#ffffff"), (0.8, "#ffffff"), (1, "#e4eefa")], 0.5, 0.4, 0.6)
    d.add(path(shape, fill="#000000", opacity=0.12, transform="translate(1.5 2.5)"),
          circle(14, 82, 6, fill="#000000", opacity=0.12), circle(6, 90, 3.5, fill="#000000", opacity=0.12),
          path(shape, fill=fill, stroke="#8fb4d8", stroke_width=1.8),
          circle(13, 80, 5.5, fill=fill, stroke="#8fb4d8", stroke_width=1.5),
          circle(5, 88.5, 3.2, fill=fill, stroke="#8fb4d8", stroke_width=1.3),
          group(picture_fn(d), transform=tr(cx, cy + 1)))
    return d


def cloud_picture(name):
    def fever(d):
        face = d.radial([(0, "#ffb3a0"), (1, "#ff6b5a")], 0.5, 0.4, 0.6)
        return group(group(circle(0, 0, 17, fill=face, stroke="#c0392b", stroke_width=1.5),
                           path("M-9,-3 q3,-3 6,0 M3,-3 q3,-3 6,0", fill="none", stroke="#3b2a4a",
                                stroke_width=1.8, stroke_linecap="round"),
                           ellipse(0, 8, 4, 3, fill="#7a1a2a"),
                           path("M13,-12 C15,-8 17,-6 17,-4 A3,3 0 0 1 11,-4 C11,-6 12,-8 13,-12 Z", fill="#7cc7f0"),
                           transform=tr(-14, 2, 0, 0.95)),
                     group(icons.thermometer(d, True), transform=tr(18, 0, 0, 1.0)))

    def fall(d):
        return group(group(icons.twig(d), transform=tr(-16, 8, -10, 0.9)),
                     group(icons.bug(d, "#7ccf3c"), transform=tr(-12, -12, 20, 0.9)),
                     group(icons.crossed_plasters(d), transform=tr(18, 4, 0, 0.85)))

    def ears(d):
        return group(icons.ear(d, sore=True), transform=tr(0, 0, 0, 1.4))

    def throat(d):
        return group(icons.open_mouth(d, sore=True), transform=tr(0, 0, 0, 1.35))

    def stomach(d):
        return group(icons.tummy(d, ache=True), transform=tr(0, 0, 0, 1.3))

    return {"fever": fever, "fall": fall, "ears": ears, "throat": throat, "stomach": stomach}[name]


# -- loading dots -------------------------------------------------------------------------------
LOADING_FRAMES = [(2 + 104 * ((k - 1) % 2), 2 + 104 * ((k - 1) // 2), 100, 100) for k in range(1, 19)]


def loading_frame(ox, oy, k):
    """A ring of eighteen dots; the bright head steps one dot per frame and leaves a fading trail."""
    out = []
    n = 18
    cx, cy = ox + 50, oy + 50
    for i in range(n):
        behind = (k - 1 - i) % n  # how many frames ago the head passed this dot
        t = max(0.0, 1 - behind / 7)
        r = 3.6 + 3.4 * t
        a = 2 * math.pi * i / n
        x, y = cx + 38 * math.sin(a), cy - 38 * math.cos(a)
        colour = "#ff7a1f" if t > 0.8 else "#ffb347" if t > 0.3 else "#7fd0ff"
        out.append(circle(x, y, r + 1.5, fill="#ffffff", opacity=0.9))
        out.append(circle(x, y, r, fill=colour))
    return group(*out)


def loading_sheet():
    d = Doc(206, 934)
    for k, (x, y, _, _) in enumerate(LOADING_FRAMES, start=1):
        d.add(loading_frame(x, y, k))
    return d


def banner():
    d = Doc(360, 50)
    bg = d.linear([(0, "#fff3c4"), (1, "#ffd36b")])
    d.add(rect(0, 0, 360, 50, 0, fill=bg),
          rect(1, 1, 358, 48, 0, fill="none", stroke="#e0a800", stroke_width=2),
          rect(10, 11, 40, 28, 8, fill="#ff8a1f"),
          text(30, 31, "AD", 16, "#ffffff"),
          text(205, 32, "Your banner here", 18, "#8a5a00"))
    return d


def privacy_button():
    d = Doc(93, 27)
    fill = d.linear([(0, "#ffffff"), (1, "#dceaf7")])
    d.add(rect(1.5, 2.5, 90, 23, 11.5, fill="#000000", opacity=0.18),
          rect(1.5, 1, 90, 23, 11.5, fill=fill, stroke="#5b8ec2", stroke_width=1.3),
          text(46.5, 17.5, "Privacy", 12.5, "#2d5f94"))
    return d


def crosspromo_caption():
    d = Doc(107, 37)
    ribbon = d.linear([(0, "#ff9ec6"), (1, "#e8508d")])
    d.add(path("M2,10 L12,10 L12,30 L2,30 L7,20 Z", fill="#c23a72"),
          path("M105,10 L95,10 L95,30 L105,30 L100,20 Z", fill="#c23a72"),
          rect(9, 4, 89, 26, 8, fill=ribbon, stroke="#a8245e", stroke_width=1.3),
          rect(13, 6.5, 81, 7, 3.5, fill="#ffffff", opacity=0.35))
    for i, x in enumerate((30, 53.5, 77)):
        d.add(paw(x, 18.5, 0.55 if i != 1 else 0.65, "#ffffff"))
    return d


def paw(cx, cy, s, colour):
    return group(ellipse(0, 4, 7, 6, fill=colour),
                 ellipse(-7, -4, 2.8, 3.6, fill=colour), ellipse(-2.5, -8, 2.8, 3.6, fill=colour),
                 ellipse(2.5, -8, 2.8, 3.6, fill=colour), ellipse(7, -4, 2.8, 3.6, fill=colour),
                 transform=tr(cx, cy, 0, s))
