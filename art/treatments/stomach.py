"""Stomach: ultrasound probe, foods, the stomach's inside, candies, the claw's parts, crush particles."""
import math
from kit import (Doc, OUT, circle, ellipse, rect, path, line, group, tr, shine, smooth, blob, rng, star, polygon, heart)
from registry import register

D = "images/stomach/"


# -- ultrasound probe -----------------------------------------------------------------------
def probe_shape(d, with_cable=True, cable_to=375):
    shell = d.linear([(0, "#c9d3e0"), (0.35, "#ffffff"), (0.7, "#f0f4f8"), (1, "#a9b6c6")], 0, 0, 1, 0)
    head = d.linear([(0, "#1f8fd6"), (0.4, "#5cc4ff"), (1, "#166fb0")], 0, 0, 1, 0)
    out = []
    if with_cable:
        # the cable leaves the top of the handle and runs off to the right in soft loops, to a plug
        # that stays inside the picture (a cable cut by the picture's edge would end in mid-air)
        cable = (f"M23,6 C23,3 40,3 50,14 C62,30 80,34 100,26 C125,16 140,40 165,42 C195,44 205,22 235,24 "
                 f"C265,26 280,44 310,40 C330,37 {cable_to - 32},31 {cable_to - 20},31")
        out.append(path(cable, fill="none", stroke=OUT, stroke_width=7.5, stroke_linecap="round"))
        out.append(path(cable, fill="none", stroke="#7f8da3", stroke_width=5, stroke_linecap="round"))
        out.append(path(cable, fill="none", stroke="#b8c4d4", stroke_width=1.6, stroke_linecap="round",
                        transform="translate(0 -1.2)"))
        px = cable_to - 22
        out += [
            rect(px + 12, 26, 6, 2, 1, fill="#c9d3e0", stroke=OUT, stroke_width=0.8),
            rect(px + 12, 34, 6, 2, 1, fill="#c9d3e0", stroke=OUT, stroke_width=0.8),
            rect(px, 23, 13, 16, 3, fill="#7f8da3", stroke=OUT, stroke_width=1.3),
            rect(px + 2.5, 25.5, 2.5, 11, 1.2, fill="#ffffff", opacity=0.5),
        ]
    out += [
        rect(17, 2, 12, 10, 3, fill="#7f8da3", stroke=OUT, stroke_width=1.3),
        path("M12,12 Q12,8 17,8 L29,8 Q34,8 34,12 L36,58 L10,58 Z", fill=shell, stroke=OUT, stroke_width=1.6,
             stroke_linejoin="round"),
        circle(23, 24, 3.5, fill="#6ee06a", stroke=OUT, stroke_width=1),
        *[line(15, 36 + i * 5, 31, 36 + i * 5, stroke="#b8c4d4", stroke_width=1.4, stroke_linecap="round")
          for i in range(3)],
        # the wide head; its rounded face at the bottom (the working point, y 105.5) touches the belly
        path("M9,57 L37,57 Q44,60 44,72 L44,90 Q44,104 23,105.5 Q2,104 2,90 L2,72 Q2,60 9,57 Z", fill=head,
             stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        path("M6,94 Q23,101 40,94 Q38,103 23,104 Q8,103 6,94 Z", fill="#bff0ff", opacity=0.9),
        rect(7, 63, 3, 26, 1.5, fill="#ffffff", opacity=0.6),
        rect(14, 13, 3, 40, 1.5, fill="#ffffff", opacity=0.8),
    ]
    return group(*out)


def ultrasound():
    d = Doc(375, 111)
    d.add(probe_shape(d))
    return d


register(D + "ultrasound.png", 375, 111, ultrasound)


# -- foods (tray icon and free food share the picture) --------------------------------------
def food_fish(d):
    body = d.linear([(0, "#bfe6ff"), (0.5, "#5fb4f0"), (1, "#2f7fc4")], 0, 0, 0, 1)
    return group(
        path("M48,27 L60,14 Q62,27 60,40 Z", fill="#5fb4f0", stroke=OUT, stroke_width=1.5, stroke_linejoin="round"),
        path("M4,27 C10,12 30,8 48,27 C30,46 10,42 4,27 Z", fill=body, stroke=OUT, stroke_width=1.6),
        path("M22,16 Q27,27 22,38", fill="none", stroke="#2f7fc4", stroke_width=1.5),
        *[path(f"M{28 + i * 5},{22} q2,5 0,10", fill="none", stroke="#2f7fc4", stroke_width=1, opacity=0.7)
          for i in range(3)],
        circle(13, 24, 3.2, fill="#ffffff", stroke=OUT, stroke_width=1),
        circle(13.6, 24, 1.6, fill=OUT),
        path("M5,30 q3,2 6,0", fill="none", stroke=OUT, stroke_width=1.1, stroke_linecap="round"),
        path("M30,14 L36,8 L40,17", fill="#5fb4f0", stroke=OUT, stroke_width=1.2, stroke_linejoin="round"),
    )


def food_apple(d):
    fill = d.radial([(0, "#ff9a9a"), (0.6, "#ef2f3e"), (1, "#a3172b")], 0.35, 0.35, 0.7)
    return group(
        path("M31,18 C22,10 8,14 9,30 C10,44 20,51 27,49 C29,48 33,48 35,49 C42,51 52,44 53,30 "
             "C54,14 40,10 31,18 Z", fill=fill, stroke=OUT, stroke_width=1.6),
        path("M31,18 Q30,10 33,5", fill="none", stroke="#7a4a2a", stroke_width=2.4, stroke_linecap="round"),
        path("M33,10 C38,3 46,4 48,8 C43,12 37,12 33,10 Z", fill="#5cc63a", stroke=OUT, stroke_width=1.2),
        shine(18, 25, 4, 6, 20, 0.7),
    )


def food_banana(d):
    fill = d.linear([(0, "#fff3a0"), (0.6, "#ffd51f"), (1, "#e0a800")], 0, 0, 0, 1)
    return group(
        path("M6,14 C10,38 36,48 56,30 C58,28 58,25 55,26 C40,36 20,34 12,12 Z", fill=fill, stroke=OUT,
             stroke_width=1.6, stroke_linejoin="round"),
        path("M12,12 L8,6 L5,8 L6,14 Z", fill="#7a5a1e", stroke=OUT, stroke_width=1.2, stroke_linejoin="round"),
        path("M55,26 L59,25 L58,30 L56,30 Z", fill="#5a3a10"),
        path("M12,18 C20,34 38,38 50,31", fill="none", stroke="#e0a800", stroke_width=1.3),
        path("M10,16 C14,26 22,31 30,33", fill="none", stroke="#ffffff", stroke_width=1.8, stroke_linecap="round",
             opacity=0.7),
    )


def food_chili(d):
    fill = d.linear([(0, "#ff7a6e"), (0.5, "#ef1f2e"), (1, "#a3101e")], 0, 0, 0, 1)
    return group(
        path("M14,18 C26,14 46,20 55,44 C57,48 54,49 52,46 C40,32 24,32 12,30 C6,29 6,20 14,18 Z", fill=fill,
             stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        path("M12,19 C8,17 8,26 12,29 C9,27 6,25 7,22 Z", fill="#3f9a2a", stroke=OUT, stroke_width=1.2),
        path("M8,22 Q4,14 9,7", fill="none", stroke="#3f9a2a", stroke_width=3, stroke_linecap="round"),
        path("M18,21 C28,20 40,25 47,35", fill="none", stroke="#ffffff", stroke_width=2, stroke_linecap="round",
             opacity=0.6),
        # little flames say "hot"
        path("M40,14 c-3,-3 -1,-7 1,-10 c0,3 4,4 3,8 c-1,2 -3,3 -4,2 Z", fill="#ff9f1c", stroke="#e05a00",
             stroke_width=0.8),
        path("M50,20 c-2,-2 -1,-5 1,-7 c0,2 3,3 2,5 c-1,2 -2,2 -3,2 Z", fill="#ff9f1c", stroke="#e05a00",
             stroke_width=0.8),
    )


def food_sausage(d):
    fill = d.linear([(0, "#ffb49a"), (0.5, "#e0604a"), (1, "#a8392a")], 0, 0, 0, 1)
    out = []
    for (x, y, a) in ((17, 31, -20), (43, 26, 15)):
        out.append(group(rect(-15, -9, 30, 18, 9, fill=fill, stroke=OUT, stroke_width=1.5),
                     path("M-9,-4 Q0,-7 9,-4", fill="none", stroke="#ffffff", stroke_width=2, stroke_linecap="round",
                          opacity=0.6), transform=tr(x, y, a)))
    out.append(circle(30.5, 29, 3, fill="#f0d0b0", stroke=OUT, stroke_width=1))
    return group(*out)


def food_carrot(d):
    fill = d.linear([(0, "#ffc46e"), (0.5, "#ff8a1c"), (1, "#d45f00")], 0, 0, 1, 0)
    return group(
        path("M44,12 C50,9 54,6 56,4 M46,16 C52,15 56,16 58,18 M42,10 C43,6 44,5 46,4", fill="none",
             stroke="#4caf50", stroke_width=3.2, stroke_linecap="round"),
        path("M40,10 C48,10 52,16 50,22 L10,50 C6,52 4,49 6,46 L36,12 Z", fill=fill, stroke=OUT,
             stroke_width=1.6, stroke_linejoin="round"),
        *[path(f"M{x},{y} l{5},{3}", fill="none", stroke="#c05200", stroke_width=1.3, stroke_linecap="round")
          for (x, y) in ((34, 22), (26, 31), (18, 40))],
        path("M38,15 L16,40", fill="none", stroke="#ffffff", stroke_width=1.8, stroke_linecap="round", opacity=0.6),
    )


def food_bone(d):
    return group(
        path("M14,20 C8,12 0,18 5,24 C0,28 6,36 12,30 L48,34 C52,42 62,38 58,32 C63,28 58,18 50,24 Z",
             fill="#fffaf0", stroke=OUT, stroke_width=1.7, stroke_linejoin="round"),
        path("M14,24 L48,28", fill="none", stroke="#e8dcc4", stroke_width=3, stroke_linecap="round"),
        path("M7,20 q2,-3 5,-1", fill="none", stroke="#ffffff", stroke_width=1.5, stroke_linecap="round"),
    )


def food_lollipop(d):
    out = [rect(29, 30, 4, 22, 2, fill="#ffffff", stroke=OUT, stroke_width=1.2),
           circle(31, 20, 17, fill="#ff62b4", stroke=OUT, stroke_width=1.6)]
    for i, c in enumerate(("#ffffff", "#ffd51f", "#5cc4ff")):
        a0 = i * 120
        out.append(path(f"M31,20 " + " ".join(
            f"L{31 + (3 + t * 0.6) * math.cos(math.radians(a0 + t * 12))},"
            f"{20 + (3 + t * 0.6) * math.sin(math.radians(a0 + t * 12))}" for t in range(0, 22)),
            fill="none", stroke=c, stroke_width=3, stroke_linecap="round"))
    out.append(shine(24, 12, 4, 2.5, -30, 0.8))
    out.append(path("M25,32 Q31,36 37,32 L35,36 Q31,38 27,36 Z", fill="#ff9ad0", stroke=OUT, stroke_width=1))
    return group(*out)


FOODS = {1: food_fish, 2: food_apple, 3: food_banana, 4: food_chili, 5: food_sausage, 6: food_carrot,
         7: food_bone, 8: food_lollipop}


def food(k):
    d = Doc(62, 54)
    d.add(FOODS[k](d))
    return d


for _k in range(1, 9):
    register(D + f"food{_k}.png", 62, 54, food, (_k,))


# -- the stomach's inside (the claw game's board) -------------------------------------------
def stomach_bg():
    d = Doc(360, 704)
    wall = d.radial([(0, "#ffd6dc"), (0.55, "#ffaab8"), (1, "#e2728a")], 0.5, 0.55, 0.7)
    d.add(rect(0, 0, 360, 704, fill=wall))
    r = rng(5)
    # soft wavy folds of the stomach's lining
    for i in range(13):
        y = 40 + i * 52
        pts = [(-10, y)]
        for j in range(1, 9):
            pts.append((-10 + j * 48, y + 12 * math.sin(j * 1.3 + i) + 6 * next(r)))
        d.add(path(smooth(pts, closed=False), fill="none", stroke="#e98196", stroke_width=6, stroke_linecap="round",
                   opacity=0.45))
        d.add(path(smooth([(x, yy - 5) for x, yy in pts], closed=False), fill="none", stroke="#ffe4e8",
                   stroke_width=2.5, stroke_linecap="round", opacity=0.55))
    # the way in from above, where the claw hangs
    entry = d.radial([(0, "#7a2a3a"), (0.6, "#c0566a"), (1, ("#ffaab8", 0))])
    d.add(ellipse(180, 150, 70, 46, fill=entry))
    # a few bubbles of tummy juice
    for _ in range(14):
        x, y = 20 + 320 * next(r), 260 + 420 * next(r)
        rr = 3 + 7 * next(r)
        d.add(circle(x, y, rr, fill="#ffffff", opacity=0.25, stroke="#ffffff", stroke_width=1),
              circle(x - rr * 0.35, y - rr * 0.35, rr * 0.25, fill="#ffffff", opacity=0.8))
    return d


register(D + "bg-stomach.png", 360, 704, stomach_bg)


# -- candies --------------------------------------------------------------------------------
# Wrapped sweets (kinds 1-4) and jelly bears (kinds 5-8); their colours match the crush particles.
WRAPPED = {1: ("#ff6b6b", "#ffb3c8"), 2: ("#ffd51f", "#fff3a0"), 3: ("#ef2f3e", "#5cc63a"),
           4: ("#2f8fe0", "#ffd51f")}
BEARS = {1: ("#ffb3d6", "#ff62b4", "#c2185b"), 2: ("#b9f08a", "#5cc63a", "#2c7d1b"),
         3: ("#dcb2ff", "#9b52e0", "#5a2596"), 4: ("#ffd08a", "#ff9620", "#b85a00")}


def wrapped_candy(d, k):
    main, stripe = WRAPPED[k]
    body = d.radial([(0, "#ffffff"), (0.35, main), (1, main)], 0.4, 0.3, 0.7)
    clip = d.clip(ellipse(36.5, 22.5, 17, 14))
    out = []
    for s in (-1, 1):
        x0 = 36.5 + s * 15
        out.append(path(f"M{x0},22.5 L{x0 + s * 20},6 Q{x0 + s * 16},22.5 {x0 + s * 20},39 Z", fill=main,
                        stroke=OUT, stroke_width=1.4, stroke_linejoin="round"))
        for t in (0.45, 0.75):
            out.append(line(x0 + s * 20 * t, 22.5 - 15 * t, x0 + s * 20 * t, 22.5 + 15 * t, stroke=stripe,
                            stroke_width=1.5, opacity=0.9))
    stripes = [path(f"M{x},0 L{x + 14},45", stroke=stripe, stroke_width=4.5, fill="none") for x in range(8, 70, 10)]
    out.append(ellipse(36.5, 22.5, 17, 14, fill=body))
    out.append(group(*stripes, clip_path=clip))
    out.append(ellipse(36.5, 22.5, 17, 14, fill="none", stroke=OUT, stroke_width=1.6))
    out.append(shine(30, 16, 5, 2.5, -25, 0.85))
    return group(*out)


def jelly_bear(d, k):
    light, main, dark = BEARS[k]
    fill = d.radial([(0, light), (0.6, main), (1, dark)], 0.4, 0.35, 0.75)
    bear = ("M14,9 A5,5 0 1 1 19,5 Q21.5,4 24,5 A5,5 0 1 1 29,9 Q32,13 30,18 Q37,17 37,23 Q37,28 31,28 "
            "Q34,33 33,39 Q38,41 37,47 Q36,52 30,51 Q26,52 21.5,49 Q17,52 13,51 Q7,52 6,47 Q5,41 10,39 "
            "Q9,33 12,28 Q6,28 6,23 Q6,17 13,18 Q11,13 14,9 Z")
    # drawn a little smaller than its box and moved down, so the ears stay whole inside the picture
    return group(
        path(bear, fill=fill, stroke=dark, stroke_width=1.5, stroke_linejoin="round", opacity=0.95),
        circle(18, 12, 1.7, fill=dark), circle(25, 12, 1.7, fill=dark),
        path("M19,16 q2.5,2 5,0", fill="none", stroke=dark, stroke_width=1.2, stroke_linecap="round"),
        ellipse(21.5, 38, 6.5, 7, fill=light, opacity=0.5),
        shine(15, 24, 2.5, 4.5, 15, 0.8),
        transform="translate(21.5 27) scale(0.95) translate(-21.5 -25.5)",
    )


def candy(group_, k):
    if group_ == 1:
        d = Doc(73, 45)
        d.add(wrapped_candy(d, k))
    else:
        d = Doc(43, 54)
        d.add(jelly_bear(d, k))
    return d


for _k in range(1, 5):
    register(D + f"candy1-{_k}.png", 73, 45, candy, (1, _k))
for _k in range(1, 5):
    register(D + f"candy2-{_k}.png", 43, 54, candy, (2, _k))


# -- the claw ------------------------------------------------------------------------------
# Jaws and bearing share a 41 x 80 canvas turning about the hinge at (20, 14).
STEEL = [(0, "#f6f8fb"), (0.5, "#c6cfdb"), (1, "#7f8da3")]


def claw_pin():
    d = Doc(23, 23)
    d.add(circle(11.5, 11.5, 10.5, fill="#fbb040", stroke=OUT, stroke_width=1.5),
          circle(11.5, 11.5, 6, fill=d.radial(STEEL, 0.4, 0.35, 0.7), stroke=OUT, stroke_width=1.2),
          line(8, 11.5, 15, 11.5, stroke=OUT, stroke_width=1.5, stroke_linecap="round"),
          circle(8, 8, 1.8, fill="#ffffff", opacity=0.9))
    return d


def claw_bearing():
    d = Doc(41, 80)
    fill = d.linear([(0, "#ffd873"), (0.5, "#fbb040"), (1, "#d98a10")], 0, 0, 1, 1)
    d.add(path("M10,4 Q10,1 14,1 L27,1 Q31,1 31,4 L35,20 Q36,25 31,25 L10,25 Q5,25 6,20 Z", fill=fill,
               stroke=OUT, stroke_width=1.5, stroke_linejoin="round"),
          circle(20, 14, 5, fill=d.radial(STEEL, 0.4, 0.35, 0.7), stroke=OUT, stroke_width=1.2),
          circle(20, 14, 1.8, fill="#7f8da3"),
          rect(12, 3, 3, 18, 1.5, fill="#ffffff", opacity=0.6))
    return d


def claw_jaw(side):
    """side -1: the left jaw (hand4), +1: the right jaw (hand3). At rest the tips meet under the hinge."""
    d = Doc(41, 80)
    s = side
    cx = 20
    fill = d.linear(STEEL, 0, 0, 1, 0)
    outer = [(cx - s * 2, 12), (cx + s * 12, 21), (cx + s * 19.5, 42), (cx + s * 15.5, 64), (cx + s * 3, 78.5)]
    inner = [(cx - s * 3, 75), (cx + s * 5.5, 65), (cx + s * 10, 44), (cx + s * 6, 29), (cx - s * 2, 22)]
    pts = outer + inner
    d.add(path(smooth(pts), fill=fill, stroke=OUT, stroke_width=1.5, stroke_linejoin="round"),
          path(f"M{cx + s * 1.5},{77.5} L{cx - s * 3.5},{74.5} L{cx + s * 4.5},{67} Z", fill="#fbb040", stroke=OUT,
               stroke_width=1.1, stroke_linejoin="round"),
          path(f"M{cx + s * 10},30 Q{cx + s * 14},44 {cx + s * 11},58", fill="none", stroke="#ffffff",
               stroke_width=1.6, stroke_linecap="round", opacity=0.8))
    return d


register(D + "hand1.png", 23, 23, claw_pin)
register(D + "hand2.png", 41, 80, claw_bearing)
register(D + "hand3.png", 41, 80, claw_jaw, (1,))
register(D + "hand4.png", 41, 80, claw_jaw, (-1,))


# -- crush particles ------------------------------------------------------------------------
PARTICLES = {  # size, colour (light, main, dark): 1 red, 2 blue, 3 green, 4 pink, 5 orange, 6 yellow, 7 purple
    1: ((21, 24), ("#ffb3b3", "#ef2f3e", "#a3172b")),
    2: ((25, 21), ("#b3dcff", "#2f8fe0", "#14649f")),
    3: ((21, 20), ("#c9f5a6", "#5cc63a", "#2c7d1b")),
    4: ((20, 28), ("#ffd6ea", "#ff62b4", "#c2185b")),
    5: ((20, 20), ("#ffd9a8", "#ff9620", "#b85a00")),
    6: ((18, 18), ("#fff6b8", "#ffd51f", "#c29a00")),
    7: ((19, 19), ("#e6ccff", "#9b52e0", "#5a2596")),
}


def crush_particle(k):
    (w, h), (light, main, dark) = PARTICLES[k]
    d = Doc(w, h)
    fill = d.linear([(0, light), (0.5, main), (1, dark)], 0, 0, 1, 1)
    r = rng(60 + k)
    if k <= 4:
        # a sugar shard
        n = 6
        pts = []
        for i in range(n):
            a = 2 * math.pi * i / n + next(r) * 0.4
            rr = 0.62 + 0.36 * next(r)
            pts.append((w / 2 + (w / 2 - 1.5) * rr * math.cos(a), h / 2 + (h / 2 - 1.5) * rr * math.sin(a)))
        d.add(polygon(pts, fill=fill, stroke=dark, stroke_width=1, stroke_linejoin="round"),
              line(pts[0][0] * 0.5 + w / 4, pts[0][1] * 0.5 + h / 4, pts[2][0] * 0.5 + w / 4,
                   pts[2][1] * 0.5 + h / 4, stroke="#ffffff", stroke_width=1.4, stroke_linecap="round", opacity=0.8))
    else:
        # round crumbs and a sparkle
        d.add(path(blob(w / 2, h / 2, w / 2 - 2, h / 2 - 2, 9, 0.12, phase=k), fill=fill, stroke=dark,
                   stroke_width=1),
              circle(w * 0.38, h * 0.36, w * 0.12, fill="#ffffff", opacity=0.85))
    return d


for _k in range(1, 8):
    (_w, _h), _ = PARTICLES[_k]
    register(D + f"candy_particle{_k}.png", _w, _h, crush_particle, (_k,))
