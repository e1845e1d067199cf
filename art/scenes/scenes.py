#!/usr/bin/env python3
"""Scene art of the frame and of the patients' game flow: the inventory and its renderer.

  scenes.py list                      one line per image: path width height kind
  scenes.py render PATH RES SRC       writes SRC/PATH.svg, then RES/PATH and its -hd twin (2x)
  scenes.py preview RES OUT.png [ONLY [CELL [COLS]]]
                                      contact sheet of the images on a checkerboard

Every image has a 1x file at its design size and an "-hd" twin at twice the pixels. Masks are
opaque greyscale (white shows, black hides). Sheets are drawn frame by frame at their offsets.
"""
import base64
import os
import struct
import sys

sys.dont_write_bytecode = True  # keep the source folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # the shared drawing kit

import svgkit  # noqa: E402
from svgkit import hd_name  # noqa: E402

import backdrops  # noqa: E402
import icons  # noqa: E402
import props  # noqa: E402
import ui  # noqa: E402

INVENTORY = {}   # path -> (width, height, kind, draw)


def add(p, w, h, draw, kind="image"):
    INVENTORY[p] = (w, h, kind, draw)


def _build():
    # frame
    add("cross_v3/loading.png", 206, 934, ui.loading_sheet, "sheet")
    add("kavuro_banner-vertical.png", 360, 50, ui.banner)

    # symptom props
    add("images/fever/fever-redness.png", 105, 45, props.fever_redness)
    for i in (1, 2):
        w = 44 if i == 1 else 45
        add(f"images/ears/ear-germ{i}.png", w, w, lambda i=i: props.ear_germ(i))
        sw, sh = props.EAR_SPLASH[i]
        add(f"images/ears/ear-germ-splash{i}.png", sw, sh, lambda i=i: props.ear_splash(i))
    sizes = {1: (37, 48), 2: (38, 43), 3: (38, 46), 4: (37, 43), 5: (37, 48), 6: (38, 43)}
    for i in range(1, 7):
        add(f"images/throat/throat-germ{i}.png", *sizes[i], lambda i=i: props.throat_germ(i))
        add(f"images/throat/throat-germ{i}-splash.png", *props.THROAT_SPLASH[i], lambda i=i: props.throat_splash(i))
    add("images/fall/branch1.png", 34, 26, lambda: props.branch(1))
    add("images/fall/branch2.png", 38, 23, lambda: props.branch(2))
    add("images/fall/leaf1.png", 24, 33, lambda: props.leaf(1))
    add("images/fall/leaf2.png", 24, 24, lambda: props.leaf(2))
    add("images/fall/leaf3.png", 32, 31, lambda: props.leaf(3))
    add("images/fall/dirt.png", 35, 30, props.dirt)
    add("images/fall/rash.png", 22, 19, props.rash)
    add("images/fall/balm-drop.png", 22, 19, props.balm_drop)
    add("images/fall/tick1.png", 14, 15, props.tick_legs)
    add("images/fall/tick2.png", 14, 15, props.tick_body)
    add("images/fall/tick3.png", 14, 15, props.tick_eyes)
    add("images/fall/caterpillar_image_sheet.png", 21, 178, props.caterpillar_sheet, "sheet")

    # reception
    add("images/reception/bg1.png", 360, 704, backdrops.reception_bg)
    add("images/reception/bush.png", 360, 302, backdrops.bush)
    buttons = {"home": ("blue", icons.house), "fever": ("red", icons.AILMENT_ICONS["fever"]),
               "fall": ("orange", icons.AILMENT_ICONS["fall"]), "ears": ("purple", icons.AILMENT_ICONS["ears"]),
               "throat": ("pink", icons.AILMENT_ICONS["throat"]), "stomach": ("teal", icons.AILMENT_ICONS["stomach"])}
    for name, (pal, fn) in buttons.items():
        for state, pressed in (("11", False), ("12", True)):
            add(f"images/reception/button_{name}{state}.png", 61, 62,
                lambda pal=pal, fn=fn, pressed=pressed: ui.icon_button(61, 62, pal, fn, pressed))
    for i in (1, 2, 3):
        add(f"images/reception/leaves{i}.png", 23, 46, lambda i=i: props.reception_leaf(i))
    for name in ("fever", "fall", "ears", "throat", "stomach"):
        add(f"images/reception/cloud_{name}.png", 113, 94, lambda name=name: ui.cloud(ui.cloud_picture(name)))

    # treatment room and its interface
    add("images/scene/bg_grass2.png", 360, 704, backdrops.room_bg)
    add("images/scene/bed.png", 310, 422, backdrops.bed)
    for i in (1, 2, 3):
        add(f"images/scene/finish-particle{i}.png", 42, 42, lambda i=i: props.finish_particle(i))
    add("images/interface/bar_fill.png", 180, 32, ui.bar_fill)
    add("images/interface/bar_glass.png", 183, 33, ui.bar_glass)
    add("images/interface/bar_mask.png", 184, 36, ui.bar_mask, "mask")
    add("images/interface/side_menu.png", 89, 286, ui.side_menu_bg)
    add("images/interface/side_menu_up1.png", 39, 35, lambda: ui.side_menu_arrow(False))
    add("images/interface/side_menu_up2.png", 39, 35, lambda: ui.side_menu_arrow(True))
    for which in ("back", "next"):
        for state, pressed in (("11", False), ("12", True)):
            add(f"images/interface/button_{which}{state}.png", 65, 59,
                lambda which=which, pressed=pressed: ui.back_next(which, pressed))
    for stem, fn in icons.STEP_ICONS.items():
        for state, pressed in (("11", False), ("12", True)):
            add(f"images/interface/button_{stem}{state}.png", 61, 62,
                lambda fn=fn, pressed=pressed: ui.icon_button(61, 62, "blue", fn, pressed))

    # title
    add("menu/bg.png", 360, 716, backdrops.title_bg)
    add("menu/crosspromotion_bg.png", 360, 217, backdrops.crosspromo_strip)
    add("menu/crosspromotion_bg_2.png", 107, 37, ui.crosspromo_caption)
    add("menu/privacy.png", 93, 27, ui.privacy_button)
    add("menu/button_start.png", 97, 97, ui.start_button)
    add("menu/button_sound_11.png", 55, 55, lambda: ui.sound_button(True))
    add("menu/button_sound_12.png", 55, 55, lambda: ui.sound_button(False))


_build()


def render(p, res, src):
    w, h, kind, draw = INVENTORY[p]
    svgkit.render(p, w, h, draw(), res, src)


def png_size(fn):
    with open(fn, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def preview(res, out, only="", cell=150, cols=8):
    """All images on a checkerboard, larger ones scaled down to fit their cell, names underneath.
    `only` keeps the paths containing that text (for a closer look at a few)."""
    pad = 18
    items = [p for p in sorted(INVENTORY) if only in p]
    rows = (len(items) + cols - 1) // cols
    W, H = cols * cell, rows * (cell + pad)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             f'width="{W}" height="{H}" viewBox="0 0 {W} {H}"><defs>'
             '<pattern id="cb" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#e8e8e8"/><rect width="8" height="8" fill="#c8c8c8"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#c8c8c8"/></pattern></defs>'
             f'<rect width="{W}" height="{H}" fill="url(#cb)"/>']
    for n, p in enumerate(items):
        c, r = n % cols, n // cols
        x0, y0 = c * cell, r * (cell + pad)
        fn = os.path.join(res, hd_name(p))
        if not os.path.exists(fn):
            continue
        w, h = INVENTORY[p][:2]
        s = min(2.0, (cell - 8) / w, (cell - 8) / h)
        dw, dh = w * s, h * s
        with open(fn, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        parts.append(f'<image x="{x0 + (cell - dw) / 2:.1f}" y="{y0 + (cell - dh) / 2:.1f}" width="{dw:.1f}" '
                     f'height="{dh:.1f}" xlink:href="data:image/png;base64,{data}"/>')
        label = p.split("/")[-1][:-4]
        parts.append(f'<text x="{x0 + cell / 2}" y="{y0 + cell + 12}" font-size="11" text-anchor="middle" '
                     f'font-family="DejaVu Sans, sans-serif" fill="#222">{label}</text>')
    parts.append("</svg>")
    svgkit.render_sheet(out, "".join(parts))


def main(argv):
    if len(argv) >= 1 and argv[0] == "list":
        for p, (w, h, kind, _) in sorted(INVENTORY.items()):
            print(f"{p} {w} {h} {kind}")
    elif len(argv) == 4 and argv[0] == "render":
        render(argv[1], argv[2], argv[3])
    elif 3 <= len(argv) <= 6 and argv[0] == "preview":
        preview(argv[1], argv[2], *(argv[3:4]), *(int(a) for a in argv[4:6]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
