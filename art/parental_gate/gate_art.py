"""The grown-ups' question panel: panel, keypad keys and labels, buttons, close button and the
animated grown-up figure, each drawn as SVG and rendered to the 1x file and its "-hd" twin.

    gate_art.py list                      one line per image: path width height
    gate_art.py render PATH RES SVG_DIR   writes the SVG of PATH and renders PATH and its twin
    gate_art.py preview RES OUT.png       every picture on a checkerboard, for looking them over
"""
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # the shared drawing kit
import svgkit  # noqa: E402
from svgkit import Doc, data_uri, fmt as f, hd_name  # noqa: E402

DIR = "images/parental_gate/"
FONT = "font-family=\"Open Sans\" font-weight=\"bold\""

# Palette: a calm indigo header over a warm cream card, white keys with a soft blue edge.
INK = "#2f3a66"
HEADER = "#5767d6"
HEADER_DARK = "#3c48a8"
CARD = "#fff8ec"
CARD_EDGE = "#3c48a8"


def rrect(x, y, w, h, r, fill, extra=""):
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{fill}" {extra}/>'


def text(x, y, s, size, fill, extra=""):
    return (f'<text x="{f(x)}" y="{f(y)}" font-size="{f(size)}" {FONT} text-anchor="middle" '
            f'fill="{fill}" {extra}>{s}</text>')


# -- the panel --------------------------------------------------------------------------------

def panel():
    w, h = 183, 265
    d = Doc(w, h)
    # Card with a darker rim, a header band for the heading and the figure, and a soft well
    # behind the question so the sum reads as the thing to answer.
    d.add(rrect(1, 2, w - 2, h - 3, 14, "#000", 'opacity="0.18"'))
    d.add(rrect(1, 1, w - 2, h - 3, 14, CARD_EDGE))
    d.add(rrect(3.5, 3.5, w - 7, h - 8, 11.5, d.linear([(0, "#fffdf7"), (1, CARD)])))
    band = d.clip(rrect(3.5, 3.5, w - 7, h - 8, 11.5, "#000"))
    d.add(f'<g clip-path="{band}">'
          + rrect(0, 0, w, 62, 0, d.linear([(0, "#6e7ee6"), (1, HEADER)]))
          + rrect(0, 58, w, 4, 0, HEADER_DARK)
          # a few light dots on the band, playful without getting in the heading's way
          + "".join(f'<circle cx="{f(x)}" cy="{f(y)}" r="{f(r)}" fill="#fff" opacity="0.12"/>'
                    for x, y, r in ((150, 12, 10), (172, 40, 7), (120, 48, 5), (96, 8, 4)))
          + "</g>")
    # Round badge behind the figure (the figure sits at -44, -97 from the centre).
    cx, cy = 91.5 - 44, 132.5 - 97
    d.add(f'<circle cx="{f(cx)}" cy="{f(cy + 1)}" r="24" fill="#000" opacity="0.15"/>')
    d.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="24" fill="#fff3c4" stroke="#fff" stroke-width="2"/>')
    # The question's well.
    d.add(rrect(12, 67, w - 24, 32, 9, "#efe6d4"))
    d.add(rrect(12, 68.5, w - 24, 30.5, 9, "#fbf4e6"))
    # The keypad's tray: keys sit from -87 to 87 and from -29 to 91 about the centre.
    d.add(rrect(3.5, 132.5 - 32, w - 7, 126, 6, "#e7dcc8"))
    return d


# -- keys and labels --------------------------------------------------------------------------

def key(face_top, face_bottom, edge, rim, pressed=False):
    w, h = 58, 30
    d = Doc(w, h)
    drop = 2.5 if pressed else 0
    depth = 1 if pressed else 3.5
    d.add(rrect(1, 1 + drop, w - 2, h - 2 - drop, 6, rim))
    d.add(rrect(2, 2 + drop, w - 4, h - 4 - drop, 5, edge))
    d.add(rrect(2, 2 + drop, w - 4, h - 4 - drop - depth, 5, d.linear([(0, face_top), (1, face_bottom)])))
    if not pressed:  # a shine along the top edge makes it read as a raised key
        d.add(rrect(6, 3.5, w - 12, 3, 1.5, "#fff", 'opacity="0.7"'))
    return d


def label(value):
    w, h = 58, 30
    d = Doc(w, h)
    if value == "back":
        # A backspace sign: an arrow-shaped tag with a small cross.
        cx, cy = 29, 13.5
        path = (f"M {f(cx - 13)} {f(cy)} L {f(cx - 6)} {f(cy - 7)} L {f(cx + 12)} {f(cy - 7)} "
                f"Q {f(cx + 14)} {f(cy - 7)} {f(cx + 14)} {f(cy - 5)} L {f(cx + 14)} {f(cy + 5)} "
                f"Q {f(cx + 14)} {f(cy + 7)} {f(cx + 12)} {f(cy + 7)} L {f(cx - 6)} {f(cy + 7)} Z")
        d.add(f'<path d="{path}" fill="#c8562a"/>')
        x0 = cx + 3
        d.add(f'<path d="M {f(x0 - 3.5)} {f(cy - 3.5)} L {f(x0 + 3.5)} {f(cy + 3.5)} M {f(x0 + 3.5)} '
              f'{f(cy - 3.5)} L {f(x0 - 3.5)} {f(cy + 3.5)}" stroke="#fff" stroke-width="2.4" '
              f'stroke-linecap="round"/>')
    else:
        d.add(text(29, 21, value, 19, INK))
    return d


# -- buttons ----------------------------------------------------------------------------------

def button(caption, top, bottom, edge):
    w, h = 85, 30
    d = Doc(w, h)
    d.add(rrect(1, 1.5, w - 2, h - 2, 9, "#000", 'opacity="0.2"'))
    d.add(rrect(1, 1, w - 2, h - 2.5, 9, edge))
    d.add(rrect(2.5, 2.5, w - 5, h - 8, 7.5, d.linear([(0, top), (1, bottom)])))
    d.add(rrect(8, 4, w - 16, 4, 2, "#fff", 'opacity="0.35"'))
    d.add(text(w / 2, 18.5, caption, 11.5, "#000", 'opacity="0.25"'))
    d.add(text(w / 2, 17.5, caption, 11.5, "#fff"))
    return d


def close_button():
    w = h = 41
    d = Doc(w, h)
    c = w / 2
    d.add(f'<circle cx="{f(c)}" cy="{f(c + 1.5)}" r="17" fill="#000" opacity="0.25"/>')
    d.add(f'<circle cx="{f(c)}" cy="{f(c)}" r="17" fill="#fff"/>')
    d.add(f'<circle cx="{f(c)}" cy="{f(c)}" r="14.5" fill="{d.linear([(0, "#ff7a6e"), (1, "#d8392f")])}"/>')
    d.add(f'<path d="M {f(c - 11)} {f(c - 4)} A 11 11 0 0 1 {f(c + 11)} {f(c - 4)}" stroke="#fff" '
          f'stroke-width="2" fill="none" opacity="0.35" stroke-linecap="round"/>')
    a = 5.5
    d.add(f'<path d="M {f(c - a)} {f(c - a)} L {f(c + a)} {f(c + a)} M {f(c + a)} {f(c - a)} '
          f'L {f(c - a)} {f(c + a)}" stroke="#fff" stroke-width="3.6" stroke-linecap="round"/>')
    return d


# -- the grown-up figure ----------------------------------------------------------------------

FRAMES = 85
SHEET_W, SHEET_H = 243, 978


def frame_origin(k):
    """Top-left corner of frame k (1-based) on the sheet."""
    if k <= 80:
        return 2 + 49 * ((k - 1) % 5), 2 + 49 * ((k - 1) // 5)
    if k <= 84:
        return 2, 786 + 49 * (k - 81)
    return 51, 786


def figure(k):
    """One frame of the grown-up: a friendly adult with glasses who waves, nods a little and
    blinks once per pass. The pass loops seamlessly: frame 85 leads back into frame 1."""
    t = (k - 1) / FRAMES
    ph = 2 * math.pi * t
    bob = 0.8 * math.sin(2 * ph)
    wave = -13 + 13 * math.sin(3 * ph)       # hand swings three times a pass, inside the frame
    blink = 1.0
    if 0.70 <= t < 0.76:                      # a short blink
        blink = 0.15 + 0.85 * abs((t - 0.73) / 0.03)
    parts = []
    # shoulders and jumper
    parts.append('<path d="M 7 45 Q 8 31 22.5 30 Q 37 31 38 45 Z" fill="#4fb3a9"/>')
    parts.append('<path d="M 17 30.8 Q 22.5 36 28 30.8 L 26 30 L 19 30 Z" fill="#fff" opacity="0.9"/>')
    # the waving arm (right side of the figure), pivot at the shoulder
    arm = (f'<g transform="rotate({f(wave)} 34 36)">'
           '<path d="M 33 36 Q 38 26 39 17" stroke="#4fb3a9" stroke-width="6" fill="none" stroke-linecap="round"/>'
           '<circle cx="39.3" cy="14.5" r="4" fill="#f5c7a1"/>'
           '<path d="M 36.2 12 L 35.6 9.5 M 38.4 11 L 38.3 8.3 M 40.6 11 L 41 8.6 M 42.6 12.3 L 43.6 10.4" '
           'stroke="#f5c7a1" stroke-width="1.7" stroke-linecap="round"/>'
           '</g>')
    parts.append(arm)
    # head, with a little nod
    head = [f'<g transform="translate(0 {f(bob)}) rotate({f(2.5 * math.sin(ph))} 21 20)">',
            '<rect x="18.5" y="24" width="7" height="6" fill="#e9b48c"/>',
            '<path d="M 9.5 18 Q 9 5 21 4.5 Q 33.5 5 33 18 L 33 25 Q 30 22 30 16 L 13 16 Q 12.5 22 9.5 25 Z" fill="#7a4a2c"/>',
            '<ellipse cx="21.3" cy="16.5" rx="9.5" ry="10.5" fill="#f5c7a1"/>',
            '<path d="M 11.5 13 Q 14 6 21.5 6.2 Q 29.5 6.5 31 13 Q 25 9.5 19 11 Q 14 12 11.5 13 Z" fill="#7a4a2c"/>',
            '<circle cx="14.3" cy="19.5" r="2" fill="#ff9c9c" opacity="0.55"/>',
            '<circle cx="28.3" cy="19.5" r="2" fill="#ff9c9c" opacity="0.55"/>']
    for ex in (17.4, 25.2):
        head.append(f'<ellipse cx="{f(ex)}" cy="16" rx="1.35" ry="{f(1.6 * blink)}" fill="{INK}"/>')
        head.append(f'<circle cx="{f(ex)}" cy="16" r="3.3" fill="none" stroke="{INK}" stroke-width="1"/>')
    head.append(f'<path d="M 20.7 16 L 21.9 16" stroke="{INK}" stroke-width="1"/>')
    head.append(f'<path d="M 18.4 21.3 Q 21.3 24 24.2 21.3" stroke="#b5523b" stroke-width="1.3" fill="none" stroke-linecap="round"/>')
    head.append("</g>")
    parts.extend(head)
    return "".join(parts)


def sheet():
    d = Doc(SHEET_W, SHEET_H)
    for k in range(1, FRAMES + 1):
        x, y = frame_origin(k)
        cp = d.clip(f'<rect x="0" y="0" width="45" height="45"/>')
        d.add(f'<g transform="translate({x} {y})"><g clip-path="{cp}">{figure(k)}</g></g>')
    return d


# -- the inventory ----------------------------------------------------------------------------

INVENTORY = {}


def add(name, w, h, draw):
    INVENTORY[DIR + name] = (w, h, draw)


add("bg.png", 183, 265, panel)
add("button_inactive.png", 58, 30, lambda: key("#ffffff", "#eef2fb", "#b9c4e0", "#8b97bd"))
add("button_back.png", 58, 30, lambda: key("#fff4ea", "#ffe2cc", "#f0a57a", "#c97a50"))
add("button_active.png", 58, 30, lambda: key("#ffe27a", "#ffcf3f", "#e0a21c", "#b07c10", pressed=True))
for v in [str(i) for i in range(10)] + ["back"]:
    add(f"{v}.png", 58, 30, (lambda v=v: label(v)))
add("cancel.png", 85, 30, lambda: button("CANCEL", "#ff8a7a", "#ec5646", "#b8362a"))
add("continue.png", 85, 30, lambda: button("CONTINUE", "#8fdc6f", "#4fb83e", "#2f8a2a"))
add("cancel_big.png", 41, 41, close_button)
add("age_gate.png", SHEET_W, SHEET_H, sheet)


def render(p, res, src):
    w, h, draw = INVENTORY[p]
    svgkit.render(p, w, h, draw(), res, src)


def preview(res, out):
    """Every picture (the -hd twins) on a checkerboard, the sheet scaled down, names underneath."""
    cell, pad, cols = 140, 16, 6
    items = sorted(INVENTORY)
    rows = (len(items) + cols - 1) // cols
    W, H = cols * cell, rows * (cell + pad)
    body = [f'<rect width="{W}" height="{H}" fill="#ddd"/>']
    for i, p in enumerate(items):
        w, h, _ = INVENTORY[p]
        x0, y0 = (i % cols) * cell, (i // cols) * (cell + pad)
        s = min(1.0, (cell - 10) / max(w, h))
        iw, ih = w * s, h * s
        body.append(f'<image x="{f(x0 + (cell - iw) / 2)}" y="{f(y0 + (cell - ih) / 2)}" width="{f(iw)}" '
                    f'height="{f(ih)}" href="{data_uri(os.path.join(res, hd_name(p)))}"/>')
        body.append(f'<text x="{f(x0 + cell / 2)}" y="{f(y0 + cell + 11)}" font-size="10" '
                    f'font-family="sans-serif" text-anchor="middle">{os.path.basename(p)}</text>')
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
