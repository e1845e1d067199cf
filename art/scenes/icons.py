"""Pictures of ailments and tools, drawn about the origin in a box of roughly 40 x 40 units.

The same picture appears on a reception button and in the patient's speech bubble, so that a child
can match the bubble to the button without reading anything.
"""
from svgkit import circle, ellipse, rect, path, line, group, polygon, tr, smooth, star

OUT = "#3b2a4a"   # soft dark outline used by every icon


# -- ailments ---------------------------------------------------------------------------------
def thermometer(d, hot=True):
    glass = d.linear([(0, "#ffffff"), (1, "#d7e7f2")], 0, 0, 1, 0)
    red = "#ef3340"
    parts = [
        rect(-5, -20, 10, 30, 5, fill=glass, stroke=OUT, stroke_width=1.6),
        circle(0, 13, 7.5, fill=red, stroke=OUT, stroke_width=1.6),
        rect(-2, -8 if hot else 2, 4, 20 if hot else 10, 2, fill=red),
        circle(-2.2, 11, 2.2, fill="#ffb3b8"),
    ]
    for i in range(4):
        parts.append(line(5, -16 + 5 * i, 2, -16 + 5 * i, stroke=OUT, stroke_width=1.1))
    return group(*parts, transform=tr(0, 0, 35))


def heat_waves():
    """Three wavy lines rising from something hot."""
    out = []
    for i, x in enumerate((-7, 0, 7)):
        out.append(path(f"M{x},6 q-3,-4 0,-8 q3,-4 0,-8", fill="none", stroke="#ff6a3d",
                        stroke_width=2.2, stroke_linecap="round"))
    return group(*out)


def plaster(d, rot=-35):
    skin = d.linear([(0, "#ffd9a8"), (1, "#f0b475")])
    pad = "#fff1dc"
    holes = [circle(x, y, 0.9, fill="#c98a4e") for x in (-15, -11) for y in (-3, 3)]
    holes += [circle(x, y, 0.9, fill="#c98a4e") for x in (11, 15) for y in (-3, 3)]
    return group(rect(-21, -7.5, 42, 15, 7.5, fill=skin, stroke="#b9783f", stroke_width=1.5),
                 rect(-7, -6, 14, 12, 2.5, fill=pad, stroke="#e3b98a", stroke_width=1),
                 *holes, transform=tr(0, 0, rot))


def crossed_plasters(d):
    return group(plaster(d, 35), plaster(d, -35))


def ear(d, sore=False):
    skin = d.linear([(0, "#ffd7b8"), (1, "#f4ab86")])
    outer = ("M-4,-18 C4,-23 16,-17 15,-5 C14,3 8,5 7,11 C6,19 -2,22 -7,17 "
             "C-10,14 -9,10 -12,6 C-15,1 -15,-12 -4,-18 Z")
    parts = []
    if sore:
        glow = d.radial([(0, ("#ff3b3b", 0.8)), (1, ("#ff3b3b", 0))])
        parts.append(circle(2, 0, 21, fill=glow))
    parts += [
        path(outer, fill=skin, stroke="#b4674a", stroke_width=1.8, stroke_linejoin="round"),
        path("M-5,-11 C-1,-16 9,-14 9,-6 C9,0 4,1 2,5", fill="none", stroke="#c47a5b",
             stroke_width=1.8, stroke_linecap="round"),
        path("M-5,4 C-7,-1 -3,-5 1,-3 C3,-2 3,1 1,2", fill="none", stroke="#c47a5b",
             stroke_width=1.6, stroke_linecap="round"),
        ellipse(-1, -1, 3.5, 4.5, fill="#b4674a", opacity=0.45),
    ]
    if sore:
        for (x, y, r) in ((12, -15, 3), (17, -8, 2.2), (-13, -14, 2.2)):
            parts.append(path(f"M{x - r},{y - r} L{x + r},{y + r} M{x + r},{y - r} L{x - r},{y + r}",
                              stroke="#e5202e", stroke_width=1.6, stroke_linecap="round"))
    return group(*parts)


def open_mouth(d, sore=False):
    throat = d.radial([(0, "#ff5a6e" if sore else "#d8435a"), (1, "#6d0f22")], 0.5, 0.45, 0.6)
    lips = "#e8506b"
    shape = "M-17,-6 C-15,-16 15,-16 17,-6 C19,6 9,16 0,16 C-9,16 -19,6 -17,-6 Z"
    parts = [
        path(shape, fill=throat, stroke=lips, stroke_width=3.2, stroke_linejoin="round"),
        path("M-11,-12 C-5,-14.5 5,-14.5 11,-12 L10,-8.5 C4,-10 -4,-10 -10,-8.5 Z", fill="#ffffff"),
        path("M-3,-10 C-3,-4 3,-4 3,-10 Z", fill="#ff8c9c"),
        path("M-12,10 C-8,1 8,1 12,10 C7,15 -7,15 -12,10 Z", fill="#ff8fa0"),
        line(0, 5.5, 0, 11, stroke="#d9506a", stroke_width=1.2, stroke_linecap="round"),
    ]
    if sore:
        for x, y in ((-8, -1), (8, 0), (2, 1)):
            parts.append(circle(x, y, 1.6, fill="#ffe14d"))
    return group(*parts)


def tummy(d, ache=True):
    pink = d.linear([(0, "#ffb1c6"), (1, "#f27a9b")])
    shape = ("M-9,-21 L-2,-21 L-2,-12 C8,-15 18,-7 17,4 C16,15 6,20 -3,18 C-8,17 -10,14 -13,15 "
             "L-14,20 L-19,19 L-18,12 C-17,8 -14,6 -10,7 C-8,7 -6,9 -4,9 C1,8 -1,1 -6,-4 "
             "C-8,-7 -9,-10 -9,-14 Z")
    parts = [path(shape, fill=pink, stroke="#b8435f", stroke_width=1.7, stroke_linejoin="round")]
    # a little face, so that the organ reads as "my tummy" rather than a bean
    parts += [circle(3, 2, 1.6, fill=OUT), circle(10, 2, 1.6, fill=OUT)]
    if ache:
        parts.append(path("M3,10 Q6.5,7 10,10", fill="none", stroke=OUT, stroke_width=1.5,
                          stroke_linecap="round"))
        parts.append(path("M14,-15 l3,3 l-3,2 l3,3", fill="none", stroke="#e5202e", stroke_width=1.8,
                          stroke_linecap="round", stroke_linejoin="round"))
        parts.append(path("M-16,-8 l-3,2 l3,2 l-3,2", fill="none", stroke="#e5202e", stroke_width=1.6,
                          stroke_linecap="round", stroke_linejoin="round"))
    else:
        parts.append(path("M3,8 Q6.5,11 10,8", fill="none", stroke=OUT, stroke_width=1.5,
                          stroke_linecap="round"))
    return group(*parts)


def house(d):
    roof = d.linear([(0, "#ff7a59"), (1, "#e0482b")])
    return group(
        rect(8, -17, 5, 9, 1, fill="#a8553d", stroke=OUT, stroke_width=1.3),
        rect(-13, -3, 26, 20, 2, fill="#fff3d6", stroke=OUT, stroke_width=1.6),
        path("M-18,-1 L0,-17 L18,-1 Z", fill=roof, stroke=OUT, stroke_width=1.8, stroke_linejoin="round"),
        rect(-4.5, 5, 9, 12, 2, fill="#4f9fe8", stroke=OUT, stroke_width=1.3),
        circle(2.2, 11, 1, fill="#ffe066"),
    )


def twig(d, leaves=True, scale=1.0):
    bark = "#8a5a33"
    parts = [
        path("M-16,6 C-8,2 2,0 16,-5", fill="none", stroke=bark, stroke_width=3.2, stroke_linecap="round"),
        path("M-4,2 C-2,-4 0,-7 2,-11", fill="none", stroke=bark, stroke_width=2.2, stroke_linecap="round"),
        path("M6,-2 C8,2 9,5 12,7", fill="none", stroke=bark, stroke_width=2, stroke_linecap="round"),
    ]
    if leaves:
        parts.append(path("M2,-11 C7,-16 11,-12 8,-8 C6,-6 3,-8 2,-11 Z", fill="#6cc24a", stroke="#3e7f2b",
                          stroke_width=1))
        parts.append(path("M12,7 C17,6 18,11 14,12 C11,12 11,9 12,7 Z", fill="#8fd45a", stroke="#3e7f2b",
                          stroke_width=1))
    return group(*parts, transform=tr(0, 0, 0, scale))


def bug(d, colour="#5ab14a"):
    return group(
        path("M-5,-2 l-4,-3 M-5,2 l-4,1 M-4,5 l-3,4 M5,-2 l4,-3 M5,2 l4,1 M4,5 l3,4",
             stroke=OUT, stroke_width=1.2, stroke_linecap="round"),
        ellipse(0, 2, 6, 7, fill=colour, stroke=OUT, stroke_width=1.2),
        circle(0, -5, 4, fill="#3e7f2b", stroke=OUT, stroke_width=1.2),
        circle(-1.5, -5.5, 1.2, fill="#fff"), circle(1.5, -5.5, 1.2, fill="#fff"),
        circle(-1.5, -5.3, 0.6, fill=OUT), circle(1.5, -5.3, 0.6, fill=OUT),
    )


# -- tools of the treatment steps -------------------------------------------------------------
def magnifier(d):
    lens = d.radial([(0, "#ffffff"), (0.6, "#cfeeff"), (1, "#8fd0f5")], 0.35, 0.35, 0.7)
    return group(
        line(5, 5, 16, 16, stroke="#7a4a2a", stroke_width=7, stroke_linecap="round"),
        line(5, 5, 16, 16, stroke="#a8683e", stroke_width=4, stroke_linecap="round"),
        circle(-4, -4, 12, fill=lens, stroke="#2a5fa8", stroke_width=4),
        path("M-11,-6 A8,8 0 0 1 -6,-11", fill="none", stroke="#ffffff", stroke_width=2.2,
             stroke_linecap="round"),
    )


def throat_spray(d):
    body = d.linear([(0, "#ffffff"), (1, "#cfe0ee")], 0, 0, 1, 0)
    mist = [circle(-18 + dx, -13 + dy, r, fill="#7cc7f0", opacity=0.8)
            for dx, dy, r in ((0, 0, 1.8), (-3, 4, 1.4), (2, -4, 1.3), (-4, -2, 1.1))]
    return group(
        *mist,
        path("M-1,-9 L-16,-15 L-17,-12 L-3,-5 Z", fill="#ffffff", stroke=OUT, stroke_width=1.4,
             stroke_linejoin="round"),
        rect(-3, -12, 8, 8, 2, fill="#3f8fe0", stroke=OUT, stroke_width=1.4),
        rect(-7, -5, 16, 24, 5, fill=body, stroke=OUT, stroke_width=1.6),
        rect(-7, 3, 16, 8, 0, fill="#3f8fe0"),
        rect(-7, -5, 16, 24, 5, fill="none", stroke=OUT, stroke_width=1.6),
        transform=tr(2, -1, 0, 0.92))


def ice_pack(d):
    blue = d.linear([(0, "#bfe9ff"), (1, "#5ab8ef")])
    flake = []
    for a in (0, 60, 120):
        flake.append(group(line(0, -8, 0, 8, stroke="#ffffff", stroke_width=2.2, stroke_linecap="round"),
                           path("M-3,-6 L0,-3 L3,-6 M-3,6 L0,3 L3,6", fill="none", stroke="#ffffff",
                                stroke_width=1.6, stroke_linecap="round"),
                           transform=tr(0, 2, a)))
    return group(
        rect(-17, -12, 34, 28, 9, fill=blue, stroke="#2b6fa6", stroke_width=1.8),
        rect(-8, -16, 16, 6, 2, fill="#2b6fa6"),
        *flake,
        ellipse(-9, -5, 4, 2, fill="#ffffff", opacity=0.6),
    )


def eye_drops(d):
    body = d.linear([(0, "#ffffff"), (1, "#d5e4f1")], 0, 0, 1, 0)
    return group(
        path("M-3,-7 L-1.5,-17 L1.5,-17 L3,-7 Z", fill="#ffffff", stroke=OUT, stroke_width=1.4,
             stroke_linejoin="round"),
        rect(-7, -9, 14, 5, 2, fill="#2fb7a3", stroke=OUT, stroke_width=1.4),
        rect(-9, -5, 18, 23, 5, fill=body, stroke=OUT, stroke_width=1.6),
        rect(-9, 3, 18, 8, 0, fill="#2fb7a3"),
        rect(-9, -5, 18, 23, 5, fill="none", stroke=OUT, stroke_width=1.6),
        path("M13,-16 C15,-12 17,-10 17,-8 A4,4 0 0 1 9,-8 C9,-10 11,-12 13,-16 Z", fill="#59b7ff",
             stroke="#2a6fb6", stroke_width=1.1),
        transform=tr(-1, 2, 0, 0.92))


def syrup(d):
    glass = d.linear([(0, "#c9772f"), (1, "#8a4a1c")], 0, 0, 1, 0)
    return group(
        rect(-13, -9, 18, 27, 5, fill=glass, stroke=OUT, stroke_width=1.6),
        rect(-8, -15, 8, 7, 1.5, fill="#c9772f", stroke=OUT, stroke_width=1.4),
        rect(-9, -20, 10, 6, 2, fill="#ef3b5b", stroke=OUT, stroke_width=1.4),
        rect(-11, 0, 14, 10, 2, fill="#fff4dc"),
        path("M-4,2 l0,6 M-7,5 l6,0", stroke="#ef3b5b", stroke_width=2, stroke_linecap="round"),
        group(ellipse(0, 0, 5.5, 3.5, fill="#d9dde3", stroke=OUT, stroke_width=1.3),
              ellipse(0, -0.3, 4, 2.3, fill="#ff5fa2"),
              line(5, 0, 17, 0, stroke="#d9dde3", stroke_width=3, stroke_linecap="round"),
              transform=tr(12, 13, -50)),
    )


def tweezers(d):
    metal = d.linear([(0, "#f2f6fa"), (1, "#9aa9b8")], 0, 0, 1, 0)
    arm_l = "M-2,-19 C-4,-6 -8,6 -6,18 L-4,18 C-4,6 0,-6 1,-19 Z"
    arm_r = "M2,-19 C4,-6 8,6 6,18 L4,18 C4,6 0,-6 -1,-19 Z"
    return group(
        path(arm_l, fill=metal, stroke=OUT, stroke_width=1.3, stroke_linejoin="round"),
        path(arm_r, fill=metal, stroke=OUT, stroke_width=1.3, stroke_linejoin="round"),
        rect(-3, -21, 6, 5, 2, fill="#ff7043", stroke=OUT, stroke_width=1.2),
        path("M-3,18 L3,22 M0,18 L-2,25", stroke="#6b4226", stroke_width=2, stroke_linecap="round"),
        transform=tr(0, -1, 25))


def tick_spray(d):
    green = d.linear([(0, "#9be36b"), (1, "#3fa34d")], 0, 0, 1, 0)
    mist = [circle(-19 + dx, -10 + dy, r, fill="#bdeaa0", opacity=0.9)
            for dx, dy, r in ((0, 0, 2), (-3, 4, 1.5), (-2, -4, 1.5), (-6, 0, 1.2))]
    return group(
        *mist,
        path("M-2,-14 L-13,-12 L-13,-8 L-2,-7 Z", fill="#ffffff", stroke=OUT, stroke_width=1.3,
             stroke_linejoin="round"),
        path("M-2,-16 L8,-16 L8,-6 L-2,-6 Z", fill="#ff8a3d", stroke=OUT, stroke_width=1.4,
             stroke_linejoin="round"),
        path("M-5,-8 C-9,-3 -8,1 -5,3", fill="none", stroke=OUT, stroke_width=2, stroke_linecap="round"),
        rect(-5, -6, 16, 25, 5, fill=green, stroke=OUT, stroke_width=1.6),
        group(bug(d, "#e5533d"), transform=tr(3, 7, 0, 0.62)),
    )


def balm(d):
    """A squeezed cream tube lying on its side, a dollop coming out of the nozzle."""
    tube = d.linear([(0, "#ffffff"), (0.5, "#f3f6fa"), (1, "#c9d6e3")])
    return group(
        path("M-14,-9 L8,-6 L8,6 L-14,9 C-16,9 -17,7 -17,5 L-17,-5 C-17,-7 -16,-9 -14,-9 Z", fill=tube,
             stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        path("M-17,-5 L-13,-5 L-13,5 L-17,5", fill="none", stroke=OUT, stroke_width=1.2),
        rect(-9, -5, 12, 10, 2, fill="#ff6f91"),
        path("M-3,-3 L-3,3 M-6,0 L0,0", stroke="#ffffff", stroke_width=1.8, stroke_linecap="round"),
        rect(8, -4.5, 5, 9, 1.5, fill="#7c5cd6", stroke=OUT, stroke_width=1.3),
        path("M13,-2 C19,-5 22,-1 20,3 C18,6 14,5 13,2 Z", fill="#ffffff", stroke="#9fb3c8", stroke_width=1.1),
        path("M17,-8 l0,-4 M21,-6 l2,-3", stroke="#ffd54f", stroke_width=1.6, stroke_linecap="round"),
        transform=tr(-1, 0, -20, 1.05))


def cotton_stick(d):
    fluff = d.radial([(0, "#ffffff"), (1, "#dfe8f1")], 0.4, 0.35, 0.7)
    return group(
        line(-12, 12, 12, -12, stroke=OUT, stroke_width=4.6, stroke_linecap="round"),
        line(-12, 12, 12, -12, stroke="#7fc8f8", stroke_width=2.6, stroke_linecap="round"),
        ellipse(-14, 14, 8, 5.5, fill=fluff, stroke="#8ea3b8", stroke_width=1.4, transform="rotate(-45 -14 14)"),
        ellipse(14, -14, 8, 5.5, fill=fluff, stroke="#8ea3b8", stroke_width=1.4, transform="rotate(-45 14 -14)"),
    )


def flashlight(d, on=True):
    body = d.linear([(0, "#ffe066"), (1, "#f2a900")], 0, 0, 1, 0)
    beam = d.linear([(0, ("#ffe94d", 1)), (1, ("#ffe94d", 0.15))], 0, 1, 0, 0)
    parts = []
    if on:
        parts.append(path("M-7,-12 L-15,-30 C-6,-34 6,-34 15,-30 L7,-12 Z", fill=beam))
    parts += [
        rect(-5, -2, 10, 22, 3, fill=body, stroke=OUT, stroke_width=1.6),
        path("M-8,-12 L8,-12 L6,-2 L-6,-2 Z", fill=body, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        ellipse(0, -12, 8, 2.5, fill="#fffde7" if on else "#cfd8dc", stroke=OUT, stroke_width=1.3),
        rect(-2.5, 4, 5, 6, 1.5, fill="#ef5350", stroke=OUT, stroke_width=1.1),
    ]
    return group(*parts, transform=tr(3, 8, 30, 0.82))


def cotton_ball(d, r=11):
    shade = d.radial([(0, "#ffffff"), (0.7, "#f4f8fc"), (1, "#c9d9ea")], 0.4, 0.35, 0.65)
    pts = []
    import math
    for i in range(14):
        a = 2 * math.pi * i / 14
        k = 1.0 if i % 2 == 0 else 0.84
        pts.append((r * k * math.cos(a), r * k * math.sin(a)))
    return group(path(smooth(pts), fill=shade, stroke="#aebfd1", stroke_width=1.3),
                 path(f"M{-r * 0.45},{-r * 0.1} q{r * 0.25},{-r * 0.3} {r * 0.5},{-r * 0.05}", fill="none",
                      stroke="#d6e2ee", stroke_width=1.2, stroke_linecap="round"))


def ear_cotton(d):
    return group(group(ear(d), transform=tr(-5, 2, 0, 0.85)), group(cotton_ball(d, 9), transform=tr(6, 0)))


def ultrasound(d):
    grey = d.linear([(0, "#f5f7fa"), (1, "#aab6c3")], 0, 0, 1, 0)
    waves = [path(f"M{-6 - 4 * i},{20 + 3 * i} Q0,{26 + 5 * i} {6 + 4 * i},{20 + 3 * i}", fill="none",
                  stroke="#29b6f6", stroke_width=1.8, stroke_linecap="round", opacity=1 - 0.25 * i)
             for i in range(3)]
    return group(
        path("M-17,27 Q0,19 17,27", fill="none", stroke="#f48fb1", stroke_width=3, stroke_linecap="round"),
        path("M4,-14 C12,-20 18,-12 14,-4 C11,2 16,6 19,3", fill="none", stroke="#546e7a", stroke_width=2.2,
             stroke_linecap="round"),
        path("M-4,-18 L4,-18 L6,6 C6,10 9,12 9,16 L-9,16 C-9,12 -6,10 -6,6 Z", fill=grey, stroke=OUT,
             stroke_width=1.6, stroke_linejoin="round"),
        rect(-9, 13, 18, 5, 2, fill="#26a69a", stroke=OUT, stroke_width=1.4),
        circle(0, -6, 2, fill="#66bb6a"),
        *waves,
        transform=tr(0, -6, 0, 0.9))


def food_bowl(d):
    bowl = d.linear([(0, "#ff6b6b"), (1, "#d63a3a")])
    kibble = [circle(x, y, 3.2, fill=c, stroke="#6b3e1e", stroke_width=0.8)
              for x, y, c in ((-9, -2, "#c98a4e"), (-3, -4, "#a8683e"), (3, -3, "#c98a4e"), (9, -2, "#a8683e"),
                              (-6, -7, "#d89b5c"), (1, -8, "#a8683e"), (7, -6, "#d89b5c"))]
    return group(
        *kibble,
        path("M-17,-1 L17,-1 L13,13 C8,16 -8,16 -13,13 Z", fill=bowl, stroke=OUT, stroke_width=1.7,
             stroke_linejoin="round"),
        rect(-15, 3, 30, 4, 0, fill="#ffffff", opacity=0.85),
        group(path("M-6,-2 L6,-2", stroke="#fffaf0", stroke_width=4, stroke_linecap="round"),
              circle(-7, -4, 2.6, fill="#fffaf0"), circle(-7, 0, 2.6, fill="#fffaf0"),
              circle(7, -4, 2.6, fill="#fffaf0"), circle(7, 0, 2.6, fill="#fffaf0"),
              transform=tr(0, -13, -15, 0.8)),
        transform=tr(0, 3))


# -- interface glyphs -------------------------------------------------------------------------
def arrow(d, direction=1):
    """A fat rounded arrow pointing right (direction 1) or left (-1)."""
    shape = "M-14,-5 L1,-5 L1,-13 L16,0 L1,13 L1,5 L-14,5 Z"
    return group(path(shape, fill="#ffffff", stroke="#ffffff", stroke_width=3, stroke_linejoin="round"),
                 transform=tr(0, 0, 0, direction, 1))


def play_triangle():
    return path("M-9,-15 C-9,-18 -6,-19 -3,-17 L15,-3 C17,-1.5 17,1.5 15,3 L-3,17 C-6,19 -9,18 -9,15 Z",
                fill="#ffffff")


def music_note(colour="#ffffff"):
    return group(
        path("M-2,-14 L12,-18 L12,6", fill="none", stroke=colour, stroke_width=3.2, stroke_linejoin="round",
             stroke_linecap="round"),
        line(-2, -14, -2, 10, stroke=colour, stroke_width=3.2, stroke_linecap="round"),
        ellipse(-6, 10, 5.5, 4.2, fill=colour, transform="rotate(-20 -6 10)"),
        ellipse(8, 6, 5.5, 4.2, fill=colour, transform="rotate(-20 8 6)"),
    )


def sparkle_star(d, colour, r=18):
    return path(star(0, 0, r, r * 0.45, 5), fill=colour)


STEP_ICONS = {
    "magnifier": magnifier,
    "spray-throat": throat_spray,
    "thermometer": lambda d: thermometer(d, True),
    "ice-pack": ice_pack,
    "eye-drops": eye_drops,
    "syrup": syrup,
    "tweezers": tweezers,
    "spray": tick_spray,
    "balm": balm,
    "cotton-stick": cotton_stick,
    "flashlight": flashlight,
    "ear-cotton": ear_cotton,
    "ultrasound": ultrasound,
    "food": food_bowl,
}

AILMENT_ICONS = {
    "fever": lambda d: group(thermometer(d, True)),
    "fall": lambda d: group(crossed_plasters(d)),
    "ears": lambda d: ear(d, sore=False),
    "throat": lambda d: open_mouth(d, sore=False),
    "stomach": lambda d: tummy(d, ache=False),
}
