"""Throat: magnifier and its lens mask, throat spray, spray puffs, germ drops and the throat view."""
import math
from kit import (Doc, OUT, circle, ellipse, rect, path, line, group, tr, shine, cross, smooth, blob, rng)
from registry import register

D = "images/throat/"

# the throat germs' colours (light, main, dark), so that a burst germ splashes in its own colour
GERM_COLOURS = {
    1: ("#c8f56a", "#7fd13b", "#3f8a1f"),
    2: ("#e6b8ff", "#a45ee8", "#5d2aa0"),
    3: ("#ffd089", "#ff9a2e", "#c25a0c"),
    4: ("#a8e6ff", "#3eb2f0", "#1c6aa8"),
    5: ("#ffc2df", "#ff6fae", "#b8306c"),
    6: ("#fff49a", "#f5d31f", "#b39100"),
}


# -- magnifier ------------------------------------------------------------------------------
LENS_X, LENS_Y = 39.5, 40.5      # the working point (0, -20) from the picture's centre
LENS_R = 31                      # the clear glass; the lens mask matches it


def magnifier_shape(d):
    rim = d.linear([(0, "#fff3b0"), (0.5, "#ffc52e"), (1, "#e08a00")], 0, 0, 1, 1)
    handle = d.linear([(0, "#ff8a7a"), (0.5, "#ef3b4a"), (1, "#b3172b")], 0, 0, 1, 0)
    glass = d.radial([(0, ("#ffffff", 0.05)), (0.8, ("#cfefff", 0.12)), (1, ("#9fdcff", 0.35))])
    cx, cy = LENS_X, LENS_Y
    return group(
        rect(cx - 5.5, cy + LENS_R + 3, 11, 13, 2, fill="#c9d3e0", stroke=OUT, stroke_width=1.4),
        rect(cx - 8.5, cy + LENS_R + 14, 17, 34, 8, fill=handle, stroke=OUT, stroke_width=1.6),
        line(cx - 4, cy + LENS_R + 19, cx - 4, cy + LENS_R + 42, stroke="#ffffff", stroke_width=2,
             stroke_linecap="round", opacity=0.6),
        circle(cx, cy, LENS_R, fill=glass),
        circle(cx, cy, LENS_R + 3, fill="none", stroke=rim, stroke_width=6),
        circle(cx, cy, LENS_R + 6, fill="none", stroke=OUT, stroke_width=1.5),
        circle(cx, cy, LENS_R, fill="none", stroke=OUT, stroke_width=1.2),
        path(f"M{cx - 21},{cy - 10} A22,22 0 0 1 {cx - 6},{cy - 22}", fill="none", stroke="#ffffff",
             stroke_width=4, stroke_linecap="round", opacity=0.8),
        circle(cx + 18, cy + 16, 2.5, fill="#ffffff", opacity=0.7),
    )


def magnifier():
    d = Doc(79, 121)
    d.add(magnifier_shape(d))
    return d


def magnifier_mask():
    d = Doc(68, 68)
    d.add(rect(0, 0, 68, 68, fill="#000000"), circle(34, 34, LENS_R, fill="#ffffff"))
    return d


register(D + "magnifier.png", 79, 121, magnifier)
register(D + "mask-magnifier.png", 68, 68, magnifier_mask, is_mask=True)


# -- throat spray ---------------------------------------------------------------------------
def throat_spray_shape(d):
    body = d.linear([(0, "#1d8fd8"), (0.35, "#57c3ff"), (0.6, "#a8e4ff"), (1, "#1877bd")], 0, 0, 1, 0)
    cap = d.linear([(0, "#ffffff"), (1, "#d6dde8")], 0, 0, 1, 0)
    return group(
        # long nozzle arm, its opening at the working point (3.5, 26)
        path("M52,23 L8,22.5 Q3,22.8 3,26 Q3,29.2 8,29.5 L52,32 Z", fill=cap, stroke=OUT, stroke_width=1.4,
             stroke_linejoin="round"),
        ellipse(4, 26, 1.6, 2.6, fill=OUT),
        rect(46, 12, 24, 28, 6, fill=cap, stroke=OUT, stroke_width=1.5),
        rect(48, 6, 20, 9, 4, fill="#ff6f91", stroke=OUT, stroke_width=1.4),
        rect(51, 38, 14, 8, 2, fill="#c9d3e0", stroke=OUT, stroke_width=1.3),
        path("M45,50 Q45,44 52,44 L64,44 Q71,44 71,50 L76,58 Q78,61 78,66 L78,90 Q78,98 70,98 L46,98 Q38,98 38,90 "
             "L38,66 Q38,61 40,58 Z", fill=body, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        rect(42, 64, 32, 26, 5, fill="#ffffff", stroke="#1877bd", stroke_width=1.1),
        cross(58, 77, 17, fill="#ef3b4a"),
        rect(41.5, 60, 3, 32, 1.5, fill="#ffffff", opacity=0.6),
    )


def throat_spray():
    d = Doc(85, 100)
    d.add(throat_spray_shape(d))
    return d


register(D + "spray-throat.png", 85, 100, throat_spray)


# -- particles ------------------------------------------------------------------------------
def spray_particle():
    d = Doc(32, 32)
    mist = d.radial([(0, ("#ffffff", 0.95)), (0.45, ("#eaf8ff", 0.7)), (1, ("#cdeeff", 0))])
    d.add(circle(16, 16, 15.5, fill=mist))
    for (x, y, r) in ((11, 12, 2.2), (20, 10, 1.6), (21, 20, 2), (12, 21, 1.4)):
        d.add(circle(x, y, r, fill="#ffffff", opacity=0.9))
    return d


def water_particle():
    d = Doc(32, 32)
    glow = d.radial([(0, ("#d9f4ff", 0.8)), (1, ("#bfe9ff", 0))])
    ball = d.radial([(0, "#ffffff"), (0.5, "#9adfff"), (1, "#3aa8e8")], 0.4, 0.35, 0.7)
    d.add(circle(16, 16, 15.5, fill=glow), circle(16, 16, 7.5, fill=ball, opacity=0.9),
          circle(13.5, 13.5, 2.3, fill="#ffffff", opacity=0.9))
    return d


def germ_drop(i):
    d = Doc(14, 18)
    light, main, dark = GERM_COLOURS[i]
    fill = d.radial([(0, light), (0.6, main), (1, dark)], 0.4, 0.65, 0.7)
    r = 6.2
    cx, cy = 7, 18 - r - 0.8
    dd = (f"M{cx},0.8 C{cx + r * 0.5},{cy - r * 1.2} {cx + r},{cy - r * 0.55} {cx + r},{cy} "
          f"A{r},{r} 0 0 1 {cx - r},{cy} C{cx - r},{cy - r * 0.55} {cx - r * 0.5},{cy - r * 1.2} {cx},0.8 Z")
    d.add(path(dd, fill=fill, stroke=dark, stroke_width=0.9),
          ellipse(cx - 2.3, cy - 1.2, 1.3, 2.2, fill="#ffffff", opacity=0.85))
    return d


register(D + "spray_particle.png", 32, 32, spray_particle)
register(D + "water_particle.png", 32, 32, water_particle)
for _i in range(1, 7):
    register(D + f"throat-germ{_i}-drop.png", 14, 18, germ_drop, (_i,))


# -- the throat view ------------------------------------------------------------------------
# The mini-game's design area is 360 x 704 about its centre. The 360 x 272 overlays are centred on
# it too, so overlay y = view y + 136. Tonsils sit low at both sides of the arch, the back wall between.
TONSIL_L = (72, 196)
TONSIL_R = (290, 196)
BACK_WALL = (181, 150)
ARCH_TOP = 40                         # the palate's arch at the middle, in overlay coordinates
PALATE = "#f7899e"


def arch_y(x):
    return ARCH_TOP + 0.0052 * (x - 181) ** 2


def throat_bg():
    d = Doc(360, 704)
    wall = d.radial([(0, "#ff8fa0"), (0.6, "#f0667e"), (1, "#b8324e")], 0.5, 0.47, 0.7)
    d.add(rect(0, 0, 360, 704, fill=wall))
    oy = 352 - 136
    # the palate above the overlay's top edge has the overlay's own colour, so no seam shows
    d.add(rect(0, 0, 360, oy + ARCH_TOP + 4, fill=PALATE))
    # the roof of the mouth with its soft ridges, above the arch
    for i in range(6):
        y = 122 + i * 14
        d.add(path(f"M{60 + i * 6},{y} Q180,{y - 22} {300 - i * 6},{y}", fill="none", stroke="#ffb3c0",
                   stroke_width=5, stroke_linecap="round", opacity=0.55))
    # the back of the throat: a deeper, darker wall with the gullet's shadow low in the middle
    back = d.radial([(0, "#7a1a35"), (0.45, "#c8445f"), (1, "#e8657c")], 0.5, 0.7, 0.6)
    d.add(path(f"M0,{oy + 272} L0,{oy + arch_y(0) + 10} " +
               " ".join(f"L{x},{oy + arch_y(x) - 4}" for x in range(0, 361, 20)) +
               f" L360,{oy + 272} L360,704 L0,704 Z", fill=back))
    d.add(ellipse(181, oy + 250, 70, 60, fill="#5a0f26", opacity=0.65, filter=d.blur(10)))
    # little veins on the back wall
    for (x0, y0, x1, y1) in ((130, 300, 150, 340), (232, 300, 212, 345), (165, 290, 172, 330),
                             (196, 290, 190, 332)):
        d.add(path(f"M{x0},{y0} Q{(x0 + x1) / 2 + 6},{(y0 + y1) / 2} {x1},{y1}", fill="none", stroke="#b83a57",
                   stroke_width=1.5, opacity=0.6))
    # healthy pink tonsils
    for (tx, ty) in (TONSIL_L, TONSIL_R):
        t = d.radial([(0, "#ffc0cb"), (0.7, "#f58aa0"), (1, "#d45d78")], 0.4, 0.35, 0.7)
        d.add(path(blob(tx, oy + ty, 34, 44, 14, 0.06, phase=tx * 0.01), fill=t, stroke="#b8405c",
                   stroke_width=2))
        for (dx, dy) in ((-8, -14), (7, -4), (-5, 10), (9, 16)):
            d.add(path(f"M{tx + dx - 5},{oy + ty + dy} q5,3 10,0", fill="none", stroke="#d96a84",
                       stroke_width=1.6, stroke_linecap="round"))
    # upper teeth and lip at the very top (seen on tall screens)
    d.add(rect(0, 0, 360, 70, fill="#e2506a"))
    d.add(path("M0,70 Q180,95 360,70 L360,0 L0,0 Z", fill="#d6455f"))
    for i in range(9):
        x = 10 + i * 38
        d.add(path(f"M{x},62 L{x + 34},62 L{x + 33},{96 - abs(i - 4) * 3} Q{x + 17},{104 - abs(i - 4) * 3} "
                   f"{x + 1},{96 - abs(i - 4) * 3} Z", fill="#ffffff", stroke="#e8c9cf", stroke_width=1.5))
    d.add(path("M0,0 L360,0 L360,56 Q180,80 0,56 Z", fill="#ef6b84"))
    d.add(path("M40,40 Q180,62 320,40", fill="none", stroke="#ff9fb0", stroke_width=5, stroke_linecap="round",
               opacity=0.6))
    return d


def angina(k):
    d = Doc(360, 272)
    r = rng(40 + k)
    if k in (1, 2):
        tx, ty = TONSIL_L if k == 1 else TONSIL_R
        red = d.radial([(0, ("#ff2d3d", 0.95)), (0.75, ("#e0172f", 0.9)), (1, ("#c00f26", 0.0))])
        d.add(path(blob(tx, ty, 44, 56, 14, 0.07, phase=k), fill=red))
        d.add(path(blob(tx, ty, 36, 46, 14, 0.07, phase=k + 1), fill="#d8122b", opacity=0.55,
                   stroke="#9e0b1e", stroke_width=2))
        spots = [(tx + 30 * (next(r) - 0.5) * 1.6, ty + 70 * (next(r) - 0.5)) for _ in range(7)]
    else:
        tx, ty = BACK_WALL
        red = d.radial([(0, ("#ff3346", 0.85)), (0.7, ("#e2213a", 0.6)), (1, ("#e2213a", 0))])
        d.add(ellipse(tx, ty, 96, 70, fill=red))
        spots = [(tx + 150 * (next(r) - 0.5), ty + 90 * (next(r) - 0.5)) for _ in range(9)]
    # yellow-white spots of the sore throat
    for (x, y) in spots:
        rr = 3 + 3 * next(r)
        d.add(path(blob(x, y, rr * 1.2, rr, 8, 0.15, phase=x), fill="#fff6c8", stroke="#e8c25a",
                   stroke_width=0.9))
    return d


def uvula_tongue():
    d = Doc(59, 73)
    fill = d.radial([(0, "#ffb2c0"), (0.6, "#f4778f"), (1, "#c94563")], 0.42, 0.6, 0.6)
    d.add(path("M20,0 L39,0 C40,16 50,30 50,48 C50,64 41,71 29.5,71 C18,71 9,64 9,48 C9,30 19,16 20,0 Z",
               fill=fill, stroke="#a83352", stroke_width=2))
    d.add(ellipse(23, 50, 5, 9, fill="#ffffff", opacity=0.45))
    return d


def throat_uvula():
    d = Doc(360, 272)
    palate = PALATE
    pts = [(x, arch_y(x)) for x in range(-20, 381, 10)]
    edge = " ".join(f"L{x},{y}" for x, y in pts)
    d.add(path(f"M-20,0 L-20,{arch_y(-20)} {edge} L380,0 Z", fill=palate, stroke="none"))
    # the pillars at both sides reach down past the tonsils' outer edges
    for s in (-1, 1):
        x0 = 181 + s * 181
        d.add(path(f"M{x0 - s * 8},{arch_y(x0 - s * 8)} Q{x0 - s * 40},{200} {x0 - s * 26},272 L{x0 + s * 20},272 "
                   f"L{x0 + s * 20},0 Z", fill=palate))
    # the uvula's root hangs from the arch and covers the top of the swinging piece
    d.add(path(f"M164,{arch_y(164) - 2} C168,90 172,118 172,128 L190,128 C190,118 194,90 198,{arch_y(198) - 2} Z",
               fill=palate))
    d.add(path(f"M-20,{arch_y(-20)} {edge}", fill="none", stroke="#c0405d", stroke_width=3, stroke_linejoin="round"))
    d.add(path(f"M{arch_y(0) * 0 + 6},{arch_y(6)} Q40,200 20,272 M354,{arch_y(354)} Q320,200 340,272",
               fill="none", stroke="#c0405d", stroke_width=3, stroke_linecap="round"))
    d.add(path(f"M164,{arch_y(164) + 1} C168,90 172,118 172,128 M198,{arch_y(198) + 1} C194,90 190,118 190,128",
               fill="none", stroke="#c0405d", stroke_width=2, stroke_linecap="round"))
    d.add(path(f"M40,{arch_y(40) - 10} Q181,{ARCH_TOP - 30} 322,{arch_y(322) - 10}", fill="none", stroke="#ffc2cd",
               stroke_width=4, stroke_linecap="round", opacity=0.7))
    return d


def throat_tongue():
    d = Doc(381, 296)
    fill = d.linear([(0, "#ff9db1"), (0.5, "#ff7d98"), (1, "#e9587a")], 0, 0, 0, 1)
    top = [(-2, 150), (30, 70), (100, 22), (190.5, 4), (281, 22), (351, 70), (383, 150)]
    outline = smooth(top, closed=False)
    d.add(path(outline + " L383,298 L-2,298 Z", fill=fill, stroke="#c9486a", stroke_width=3))
    d.add(path("M190.5,40 C186,110 194,170 190.5,250", fill="none", stroke="#d85a7c", stroke_width=5,
               stroke_linecap="round", opacity=0.7))
    r = rng(7)
    for _ in range(70):
        x = 30 + 320 * next(r)
        y = 40 + 240 * next(r)
        if y > 150 - 130 * (1 - ((x - 190) / 190) ** 2) + 20:
            d.add(circle(x, y, 1.6 + next(r), fill="#ffb8c8", opacity=0.7))
    d.add(path("M70,60 Q190,10 310,60", fill="none", stroke="#ffd0da", stroke_width=8, stroke_linecap="round",
               opacity=0.6))
    return d


register(D + "throat-bg.png", 360, 704, throat_bg)
for _k in (1, 2, 3):
    register(D + f"angina{_k}.png", 360, 272, angina, (_k,))
register(D + "uvula-tongue.png", 59, 73, uvula_tongue)
register(D + "throat-uvula.png", 360, 272, throat_uvula)
register(D + "throat-tongue.png", 381, 296, throat_tongue)
