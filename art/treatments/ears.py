"""Ears: torch off and on, ear cottons, fur particle, the ear's inside, the torch light mask."""
import math
from kit import (Doc, OUT, circle, ellipse, rect, path, line, group, tr, shine, smooth, blob, rng, star)
from registry import register

D = "images/ears/"

# eight cotton tints, the same order for the tray icons and the free cottons
COTTONS = {
    1: ("#ffffff", "#e8eef5", "#a9b6c6"),
    2: ("#ffe6f0", "#ffb6d2", "#d9789f"),
    3: ("#e4f4ff", "#a9dcff", "#5aa6dc"),
    4: ("#fffbe0", "#ffec8a", "#d6b23a"),
    5: ("#e6fff2", "#a6f0c8", "#4dbb84"),
    6: ("#f2e8ff", "#d3b8ff", "#8f6bd1"),
    7: ("#fff0e4", "#ffc9a0", "#dd8a55"),
    8: ("#e8fffd", "#9ff0ea", "#3fb8ad"),
}


# -- torch ----------------------------------------------------------------------------------
def flashlight_shape(d, on):
    body = d.linear([(0, "#e07a00"), (0.35, "#ffb52e"), (0.6, "#ffd873"), (1, "#d06a00")], 0, 0, 1, 0)
    head = d.linear([(0, "#ef3b4a"), (0.4, "#ff7a85"), (1, "#b3172b")], 0, 0, 1, 0)
    out = []
    if on:
        glow = d.radial([(0, ("#fffbd0", 1)), (0.35, ("#fff27a", 0.7)), (1, ("#ffe45c", 0))])
        out.append(ellipse(32, 10, 32, 12, fill=glow))  # flat enough to fade out inside the picture
        for a in (-60, -30, 0, 30, 60):
            ca, sa = math.sin(math.radians(a)), -math.cos(math.radians(a))
            # short enough that the upright ray ends inside the picture
            out.append(line(32 + ca * 19, 9 + sa * 4.5, 32 + ca * 27, 9 + sa * 6.6, stroke="#ffcf1f",
                            stroke_width=2.4, stroke_linecap="round"))
    out += [
        # the lamp end is up: its lens at 35 above the centre (y 8.5)
        path("M12,10 L52,10 L46,32 L18,32 Z", fill=head, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        ellipse(32, 9.5, 20, 5.5, fill="#c9d3e0", stroke=OUT, stroke_width=1.5),
        ellipse(32, 9.5, 16, 4, fill=(d.radial([(0, "#ffffff"), (0.6, "#fff6a8"), (1, "#ffd21f")]) if on
                                    else d.radial([(0, "#eaf4ff"), (1, "#8da3bf")])),
                stroke=OUT, stroke_width=0.9),
        rect(20, 31, 24, 53, 7, fill=body, stroke=OUT, stroke_width=1.6),
        rect(27, 42, 10, 15, 4, fill="#ef3b4a" if on else "#7b879a", stroke=OUT, stroke_width=1.2),
        rect(29.5, 45 if on else 49, 5, 5, 2, fill="#ffffff", opacity=0.9),
        *[line(21, 66 + i * 5, 43, 66 + i * 5, stroke="#c06000", stroke_width=1.1) for i in range(3)],
        rect(23, 34, 3, 46, 1.5, fill="#ffffff", opacity=0.55),
        line(17, 14, 20, 28, stroke="#ffffff", stroke_width=1.8, stroke_linecap="round", opacity=0.6),
    ]
    if on:
        out.append(shine(26, 8.5, 4, 1.5, 0, 0.9))
    return group(*out)


def flashlight(on):
    d = Doc(64, 87)
    d.add(flashlight_shape(d, on))
    return d


register(D + "flashlight1.png", 64, 87, flashlight, (False,))
register(D + "flashlight2.png", 64, 87, flashlight, (True,))


# -- ear cottons ----------------------------------------------------------------------------
def cotton_ball(d, cx, cy, r, k):
    light, main, dark = COTTONS[k]
    fill = d.radial([(0, "#ffffff"), (0.45, light), (1, main)], 0.4, 0.35, 0.75)
    out = [ellipse(cx + r * 0.05, cy + r * 0.9, r * 0.8, r * 0.18, fill="#000000", opacity=0.12)]
    puffs = []
    for i in range(9):
        a = 2 * math.pi * i / 9 + 0.3
        puffs.append((cx + r * 0.62 * math.cos(a), cy + r * 0.6 * math.sin(a), r * (0.42 + 0.06 * (i % 3))))
    for (x, y, rr) in puffs:
        out.append(circle(x, y, rr, fill=fill, stroke=dark, stroke_width=r * 0.04))
    out.append(circle(cx, cy, r * 0.72, fill=fill))
    for (x, y, rr) in puffs[5:8]:
        out.append(path(f"M{x - rr * 0.5},{y - rr * 0.1} q{rr * 0.5},{-rr * 0.45} {rr},0", fill="none",
                        stroke="#ffffff", stroke_width=r * 0.05, stroke_linecap="round", opacity=0.9))
    out.append(path(f"M{cx - r * 0.35},{cy + r * 0.1} q{r * 0.35},{r * 0.25} {r * 0.7},0", fill="none", stroke=dark,
                    stroke_width=r * 0.035, stroke_linecap="round", opacity=0.6))
    out.append(ellipse(cx - r * 0.35, cy - r * 0.4, r * 0.2, r * 0.12, fill="#ffffff", opacity=0.9,
                       transform=f"rotate(-30 {cx - r * 0.35} {cy - r * 0.4})"))
    return group(*out)


def ear_cotton(k):
    d = Doc(77, 77)
    d.add(cotton_ball(d, 38.5, 37, 30, k))
    return d


def menu_ear_cotton(k):
    d = Doc(56, 56)
    d.add(cotton_ball(d, 28, 27, 21.5, k))
    return d


for _k in range(1, 9):
    register(D + f"ear-cotton{_k}.png", 77, 77, ear_cotton, (_k,))
for _k in range(1, 9):
    register(f"images/interface/menu-ear-cotton{_k}.png", 56, 56, menu_ear_cotton, (_k,))


# -- fur particle, splash drop --------------------------------------------------------------
def fur():
    d = Doc(28, 31)
    out = []
    for i, (x0, c) in enumerate(((6, "#b98a5e"), (10, "#d9b48a"), (14, "#a8774c"), (18, "#e0c39c"),
                                 (22, "#c49466"))):
        bend = (i - 2) * 3
        out.append(path(f"M{14 + (x0 - 14) * 0.3},28 C{x0},20 {x0 + bend},12 {x0 + bend * 1.6},3", fill="none",
                        stroke=c, stroke_width=3, stroke_linecap="round"))
    d.add(group(*out))
    return d


def ear_germ_drop():
    d = Doc(14, 18)
    fill = d.radial([(0, "#e9ff9e"), (0.6, "#a6d93a"), (1, "#5f8a12")], 0.4, 0.65, 0.7)
    r = 6.2
    cx, cy = 7, 18 - r - 0.8
    dd = (f"M{cx},0.8 C{cx + r * 0.5},{cy - r * 1.2} {cx + r},{cy - r * 0.55} {cx + r},{cy} "
          f"A{r},{r} 0 0 1 {cx - r},{cy} C{cx - r},{cy - r * 0.55} {cx - r * 0.5},{cy - r * 1.2} {cx},0.8 Z")
    d.add(path(dd, fill=fill, stroke="#5f8a12", stroke_width=0.9),
          ellipse(cx - 2.3, cy - 1.2, 1.3, 2.2, fill="#ffffff", opacity=0.85))
    return d


register(D + "particel-fur1.png", 28, 31, fur)
register(D + "ear-germ-drop.png", 14, 18, ear_germ_drop)


# -- the inside of the ear ------------------------------------------------------------------
def ears_bg():
    d = Doc(360, 704)
    skin = d.radial([(0, "#ffd7c8"), (0.5, "#ffb19c"), (1, "#e07a72")], 0.45, 0.45, 0.75)
    d.add(rect(0, 0, 360, 704, fill=skin))
    r = rng(11)
    # soft folds winding round the canal, which opens off-centre (the picture is mirrored at random)
    cx, cy = 205, 300
    for i in range(9):
        rx, ry = 60 + i * 42, 80 + i * 58
        pts = []
        for j in range(14):
            a = 2 * math.pi * j / 14
            k = 1 + 0.1 * math.sin(3 * a + i) + 0.05 * math.cos(5 * a + i * 2)
            pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
        d.add(path(smooth(pts), fill="none", stroke="#e0837a", stroke_width=7 - i * 0.4, opacity=0.55))
        d.add(path(smooth([(x - 3, y - 4) for x, y in pts]), fill="none", stroke="#ffe3d8", stroke_width=3,
                   opacity=0.5))
    canal = d.radial([(0, "#5a1f2a"), (0.5, "#a8474f"), (1, ("#e07a72", 0))])
    d.add(ellipse(cx, cy, 58, 76, fill=canal))
    # fine hairs and a few yellow flecks of wax
    for _ in range(60):
        x, y = 360 * next(r), 704 * next(r)
        a = 2 * math.pi * next(r)
        d.add(line(x, y, x + 7 * math.cos(a), y + 7 * math.sin(a), stroke="#c9786b", stroke_width=1,
                   stroke_linecap="round", opacity=0.6))
    for _ in range(9):
        x, y = 30 + 300 * next(r), 60 + 580 * next(r)
        rr = 5 + 6 * next(r)
        d.add(path(blob(x, y, rr * 1.3, rr, 9, 0.12, phase=x * 0.1), fill="#ffd86b", stroke="#d9a93a",
                   stroke_width=1.2, opacity=0.9))
        d.add(circle(x - rr * 0.4, y - rr * 0.3, rr * 0.25, fill="#fff6c8"))
    return d


def torch_mask():
    d = Doc(184, 184)
    light = d.radial([(0, "#ffffff"), (0.62, "#ffffff"), (0.85, "#6b6b6b"), (1, "#000000")])
    d.add(rect(0, 0, 184, 184, fill="#000000"), circle(92, 92, 90, fill=light))
    return d


register(D + "bg-ears.png", 360, 704, ears_bg)
register(D + "mask-ear-germ.png", 184, 184, torch_mask, is_mask=True)
