"""Fall: tweezers (two halves on one hinge), tick spray, balm tube, cotton sticks and the plate."""
import math
from kit import (Doc, OUT, circle, ellipse, rect, path, line, group, tr, shine, cross, heart, polygon)
from registry import register

D = "images/fall/"

# The tweezers' halves share one 40 x 85 canvas and turn about the hinge at (31, 6). Closing turns the
# back half by -5 and the front half by +10 degrees, so the tips are drawn where they meet after that.
HINGE = (31.0, 6.0)
MEET = (-15.0, 73.0)          # from the hinge to where the closed tips meet


def rot(v, deg):
    a = math.radians(deg)
    return (v[0] * math.cos(a) - v[1] * math.sin(a), v[0] * math.sin(a) + v[1] * math.cos(a))


def tweezer_leg(d, deg, front):
    hx, hy = HINGE
    tx, ty = rot(MEET, deg)
    length = math.hypot(tx, ty)
    ux, uy = tx / length, ty / length           # along the leg
    nx, ny = -uy, ux                            # across it

    def at(t, w):
        return (hx + ux * t * length + nx * w, hy + uy * t * length + ny * w)

    pts = [at(0, -3.6), at(0.55, -3.4), at(0.93, -1.8), at(1, -0.6), at(1, 0.9), at(0.93, 1.8), at(0.55, 3.4),
           at(0, 3.6)]
    steel = d.linear([(0, "#f4f7fb"), (1, "#9aa8bb")] if front else [(0, "#c9d2de"), (1, "#7b879a")], 0, 0, 1, 1)
    grip = "#3fa9f5" if front else "#2a7fc0"
    out = [polygon(pts, fill=steel, stroke=OUT, stroke_width=1.3, stroke_linejoin="round")]
    g0, g1 = at(0.35, -2.6), at(0.62, -2.4)
    g2, g3 = at(0.62, 2.4), at(0.35, 2.6)
    out.append(polygon([g0, g1, g2, g3], fill=grip, stroke=OUT, stroke_width=0.9))
    for t in (0.42, 0.48, 0.54):
        a, b = at(t, -2.2), at(t, 2.2)
        out.append(line(a[0], a[1], b[0], b[1], stroke="#ffffff", stroke_width=0.7, opacity=0.7))
    if front:
        s0, s1 = at(0.08, -1.2), at(0.3, -1.2)
        out.append(line(s0[0], s0[1], s1[0], s1[1], stroke="#ffffff", stroke_width=1, stroke_linecap="round"))
        out.append(circle(hx, hy, 4.5, fill="#d9e0ea", stroke=OUT, stroke_width=1.2))
        out.append(circle(hx, hy, 1.6, fill="#8e9bb0"))
    return group(*out)


def tweezers_back():
    d = Doc(40, 85)
    d.add(tweezer_leg(d, 5, False))
    return d


def tweezers_front():
    d = Doc(40, 85)
    d.add(tweezer_leg(d, -10, True))
    return d


register(D + "tweezers-back.png", 40, 85, tweezers_back)
register(D + "tweezers-front.png", 40, 85, tweezers_front)


# -- tick spray -----------------------------------------------------------------------------
def tick_spray_shape(d, pressed):
    body = d.linear([(0, "#2f9a45"), (0.35, "#63d375"), (0.6, "#b2f0ba"), (1, "#2a8a3f")], 0, 0, 1, 0)
    cap = d.linear([(0, "#ffffff"), (1, "#d3dbe6")], 0, 0, 1, 0)
    dy = 4 if pressed else 0
    out = [
        rect(19, 22, 16, 12, 2, fill="#c9d3e0", stroke=OUT, stroke_width=1.3),
        # pump head with the nozzle poking out to the left (the working point is at its tip)
        path(f"M14,{2 + dy} L38,{2 + dy} Q41,{2 + dy} 41,{6 + dy} L41,{20 + dy} Q41,{24 + dy} 37,{24 + dy} "
             f"L17,{24 + dy} Q13,{24 + dy} 13,{20 + dy} L13,{12 + dy} L2,{10 + dy} Q0.5,{7 + dy} 2,{4 + dy} Z",
             fill=cap, stroke=OUT, stroke_width=1.4, stroke_linejoin="round"),
        ellipse(2.2, 7 + dy, 1.2, 2, fill=OUT),
        rect(17, 5 + dy, 20, 4, 2, fill="#ff9f1c", stroke=OUT, stroke_width=0.9),
        path("M12,40 Q12,32 20,32 L34,32 Q42,32 42,40 L47,48 Q49,52 49,58 L49,98 Q49,106 41,106 L13,106 "
             "Q5,106 5,98 L5,58 Q5,52 7,48 Z", fill=body, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        rect(9, 56, 36, 38, 6, fill="#ffffff", stroke="#2a8a3f", stroke_width=1.1),
    ]
    # the label: a little tick under a red "no" sign
    bx, by = 27, 75
    for s in (-1, 1):
        for k in (-1, 0, 1):
            out.append(line(bx + s * 3, by + k * 3, bx + s * 9, by + k * 4.5 - 1, stroke=OUT, stroke_width=1.3,
                            stroke_linecap="round"))
    out.append(ellipse(bx, by + 1, 6, 7, fill="#6b3b2a", stroke=OUT, stroke_width=1))
    out.append(circle(bx, by - 6.5, 3.2, fill="#4a2a1e"))
    out.append(circle(bx, by, 14, fill="none", stroke="#ef2f3e", stroke_width=3))
    out.append(line(bx - 10, by - 10, bx + 10, by + 10, stroke="#ef2f3e", stroke_width=3))
    out.append(rect(8.5, 50, 3, 46, 1.5, fill="#ffffff", opacity=0.55))
    if pressed:
        for (x0, y0, x1, y1) in ((44, 1, 48, -2), (45, 8, 50, 7), (30, 0.5, 31, -3)):
            out.append(line(x0, y0 + 2, x1, y1 + 3, stroke="#ff9f1c", stroke_width=1.5, stroke_linecap="round"))
    return group(*out)


def tick_spray(pressed):
    d = Doc(54, 108)
    d.add(tick_spray_shape(d, pressed))
    return d


register(D + "spray1.png", 54, 108, tick_spray, (False,))
register(D + "spray2.png", 54, 108, tick_spray, (True,))


# -- balm tube ------------------------------------------------------------------------------
def balm_shape(d):
    tube = d.linear([(0, "#d9e4ee"), (0.3, "#ffffff"), (0.7, "#f2f6fa"), (1, "#b8c6d6")], 0, 0, 1, 0)
    # crimped end at the top, nozzle and a dab of cream at the bottom (the working point, 25.5 / 88)
    return group(
        path("M7,12 L44,12 L40,64 Q38,70 32,72 L19,72 Q13,70 11,64 Z", fill=tube, stroke=OUT, stroke_width=1.5,
             stroke_linejoin="round"),
        rect(4, 2, 43, 11, 2, fill="#ff8fb3", stroke=OUT, stroke_width=1.4),
        *[line(8 + i * 5, 3.5, 8 + i * 5, 11.5, stroke="#d95c88", stroke_width=1) for i in range(8)],
        rect(10, 26, 31, 28, 4, fill="#ffe1ec", stroke="#e0608d", stroke_width=1),
        heart(25.5, 36.5, 15, fill="#ff5f93", stroke="#c2185b", stroke_width=1.5),
        rect(18, 45, 15, 5, 2, fill="#ffffff", stroke="#e0608d", stroke_width=0.8),
        path("M19,71 L32,71 L30,80 L21,80 Z", fill="#ffb14a", stroke=OUT, stroke_width=1.3, stroke_linejoin="round"),
        path("M21.5,80 L29.5,80 L27.5,84 L23.5,84 Z", fill="#ffd28a", stroke=OUT, stroke_width=1.1),
        # the dab ends just inside the picture's bottom edge
        path("M22,83.6 Q25.5,81.6 29,83.6 Q30,86.6 25.5,86.9 Q21,86.6 22,83.6 Z", fill="#ffffff", stroke="#c9d3e0",
             stroke_width=0.8),
        rect(12, 16, 3, 40, 1.5, fill="#ffffff", opacity=0.8),
    )


def balm():
    d = Doc(51, 88)
    d.add(balm_shape(d))
    return d


register(D + "balm.png", 51, 88, balm)


# -- cotton sticks --------------------------------------------------------------------------
def cotton_head(d, cx, cy, rx, ry, dirty):
    if dirty:
        fill = d.radial([(0, "#f0a08a"), (0.5, "#c8553f"), (1, "#7a4a2a")], 0.5, 0.3, 0.7)
        edge = "#7a2a1e"
    else:
        fill = d.radial([(0, "#ffffff"), (0.7, "#f4f7fb"), (1, "#cfd8e3")], 0.4, 0.35, 0.7)
        edge = "#9aa7b8"
    bumps = []
    for i in range(10):
        a = 2 * math.pi * i / 10
        bumps.append(circle(cx + rx * 0.78 * math.cos(a), cy + ry * 0.8 * math.sin(a), rx * 0.36, fill=fill,
                            stroke=edge, stroke_width=0.7))
    return group(*bumps, ellipse(cx, cy, rx * 0.85, ry * 0.85, fill=fill),
             ellipse(cx - rx * 0.3, cy - ry * 0.35, rx * 0.25, ry * 0.2, fill="#ffffff", opacity=0.8))


def cotton_stick_shape(d, dirty):
    return group(
        rect(10, 14, 3, 56, 1.5, fill="#9fd8ff", stroke=OUT, stroke_width=0.9),
        cotton_head(d, 11.5, 11.5, 7.5, 9.5, dirty),
        cotton_head(d, 11.5, 72, 6.5, 7.5, False),
    )


def cotton_stick(dirty):
    d = Doc(23, 81)
    d.add(cotton_stick_shape(d, dirty))
    return d


register(D + "cotton-stick1.png", 23, 81, cotton_stick, (False,))
register(D + "cotton-stick2.png", 23, 81, cotton_stick, (True,))


# -- the plate the pulled-out things are laid on --------------------------------------------
def plate():
    d = Doc(108, 130)
    rim = d.linear([(0, "#ffffff"), (1, "#cfe3f5")], 0, 0, 1, 1)
    basin = d.radial([(0, "#ffffff"), (0.7, "#eef5fc"), (1, "#c3d6ea")], 0.45, 0.55, 0.6)
    d.add(ellipse(56, 68, 50, 60, fill="#000000", opacity=0.15),
          ellipse(54, 65, 51, 61, fill=rim, stroke=OUT, stroke_width=2),
          ellipse(54, 65, 45.5, 55.5, fill="none", stroke="#4aa3f0", stroke_width=3),
          ellipse(53, 72, 36, 44, fill=basin, stroke="#9fb8d2", stroke_width=1.5),
          path("M22,40 Q30,20 50,15", fill="none", stroke="#ffffff", stroke_width=4, stroke_linecap="round",
               opacity=0.9))
    return d


register("images/snakes/plate.png", 108, 130, plate)
