"""Fever: thermometer and its big gauge, ice pack, eye drops, the syrup shelf, bottles and spoons."""
import math
from kit import (Doc, OUT, circle, ellipse, rect, path, line, group, tr, text, shine, cross, heart, smooth, star,
                 polygon)
from registry import register

D = "images/fever/"

# syrup colours (light, main, dark), shared by the bottles and the full spoons
SYRUPS = {
    1: ("#ff9aa8", "#ee3a4f", "#a3172b"),   # strawberry red
    2: ("#ffd08a", "#ff9620", "#b85a00"),   # orange
    3: ("#b9f08a", "#5cc63a", "#2c7d1b"),   # green apple
    4: ("#dcb2ff", "#9b52e0", "#5a2596"),   # grape
    5: ("#a6e4ff", "#2fa8ea", "#14649f"),   # blue
    6: ("#ffc0e3", "#ff62b4", "#b3246e"),   # bubble-gum pink
}
RED = "#ef2f3e"


# -- thermometer ----------------------------------------------------------------------------
def thermometer_stick(d, hot):
    """A glass thermometer along +y from its bulb tip at the origin, 88 long."""
    glass = d.linear([(0, "#ffffff"), (0.5, "#eef6ff"), (1, "#bcd3ea")], 0, 0, 1, 0)
    col_len = 62 if hot else 14
    parts = [
        rect(-6.5, 4, 13, 84, 6.5, fill=glass, stroke=OUT, stroke_width=1.4),
        rect(-2, 8, 4, col_len, 2, fill=RED),
        circle(0, 5.5, 5, fill=d.radial([(0, "#ff8a8a"), (0.6, RED), (1, "#a8101e")], 0.4, 0.35, 0.7),
               stroke=OUT, stroke_width=1.4),
        rect(-6.5, 76, 13, 12, 6, fill="#4aa3f0" if not hot else "#ff7a3d", stroke=OUT, stroke_width=1.4),
        rect(-4, 10, 2, 60, 1, fill="#ffffff", opacity=0.8),
    ]
    for i in range(7):
        y = 16 + i * 8
        parts.append(line(2.5, y, 6, y, stroke=OUT, stroke_width=0.9 if i % 2 else 1.3))
    if hot:
        parts.append(circle(-1.5, 4, 1.6, fill="#ffffff", opacity=0.8))
    return group(*parts)


def thermometer_art(d, hot):
    # tip at (8, 0.5) in the picture: the bulb end goes into the mouth
    return group(thermometer_stick(d, hot), transform=tr(8.5, 1, -24.5))


def thermometer(hot):
    d = Doc(52, 85)
    d.add(thermometer_art(d, hot))
    if hot:
        for (x, y, r) in ((40, 20, 4.5), (46, 33, 3)):
            d.add(path(star(x, y, r, r * 0.35, 4), fill="#ffd23d", stroke="#ff9b00", stroke_width=0.6))
    return d


register(D + "thermometer21.png", 52, 85, thermometer, (False,))
register(D + "thermometer22.png", 52, 85, thermometer, (True,))


# -- the big gauge --------------------------------------------------------------------------
# Gauge geometry in the gauge's own coordinates (origin at the centre of its 61 x 288 pictures).
TUBE_X0, TUBE_X1, TUBE_TOP = -5, 7, -124     # inside of the glass
BULB_X, BULB_Y, BULB_R = 1, 106, 18


def reading_y(t):
    """y of the column's top for a temperature t (35 at y 70, 42 at y -110)."""
    return 70 - (t - 35) * 180 / 7


def tube_shape(grow, ox, oy):
    """The glass's inside (grow 0) or its outline (grow > 0), offset to picture coordinates."""
    x0, x1 = TUBE_X0 - grow + ox, TUBE_X1 + grow + ox
    top = TUBE_TOP - grow + oy
    bx, by, br = BULB_X + ox, BULB_Y + oy, BULB_R + grow
    hw = (x1 - x0) / 2
    # the neck meets the bulb where the circle is as wide as the tube
    dy = math.sqrt(max(br * br - hw * hw, 0))
    return (f"M{x0},{top + hw} A{hw},{hw} 0 0 1 {x1},{top + hw} L{x1},{by - dy} "
            f"A{br},{br} 0 1 1 {x0},{by - dy} Z")


def gauge_back():
    d = Doc(61, 288)
    ox, oy = 30.5, 144
    card = d.linear([(0, "#ffffff"), (1, "#e3f1ff")], 0, 0, 0, 1)
    d.add(rect(2, 1.5, 57, 285, 14, fill=card, stroke=OUT, stroke_width=2))
    # cold, good and hot zones beside the scale
    zones = ((35, 36.5, "#57b9ff"), (36.5, 37.6, "#6ed36a"), (37.6, 39, "#ffc23d"), (39, 42, "#ff5a5a"))
    for t0, t1, c in zones:
        y0, y1 = reading_y(t1) + oy, reading_y(t0) + oy
        d.add(rect(47, y0, 6, y1 - y0, fill=c))
    d.add(rect(47, reading_y(42) + oy, 6, reading_y(35) - reading_y(42), 3, fill="none", stroke=OUT,
               stroke_width=0.8))
    d.add(path(tube_shape(0, ox, oy), fill="#dde8f3"))
    return d


def gauge_column():
    d = Doc(46, 274)
    red = d.linear([(0, "#b3121f"), (0.3, "#ff4b4b"), (0.5, "#ff7b6e"), (0.7, "#ff4b4b"), (1, "#b3121f")],
                0, 0, 1, 0)
    d.add(rect(0, 0, 46, 274, 0, fill=red))
    d.add(rect(0, 0, 46, 6, 0, fill="#ff9b8e"))
    return d


def gauge_scale():
    d = Doc(61, 288)
    ox, oy = 30.5, 144
    # glass outline and shine over the column
    d.add(path(tube_shape(3, ox, oy), fill="none", stroke=OUT, stroke_width=2))
    d.add(path(tube_shape(1.2, ox, oy), fill="none", stroke="#ffffff", stroke_width=1.6, opacity=0.8))
    d.add(rect(ox + TUBE_X0 + 1.5, oy + TUBE_TOP + 8, 2.6, 200, 1.3, fill="#ffffff", opacity=0.55))
    d.add(ellipse(ox + BULB_X - 7, oy + BULB_Y - 7, 4, 6, fill="#ffffff", opacity=0.6,
                  transform=f"rotate(30 {ox + BULB_X - 7} {oy + BULB_Y - 7})"))
    for k in range(0, 15):
        t = 35 + k * 0.5
        y = reading_y(t) + oy
        big = k % 2 == 0
        d.add(line(ox + TUBE_X1 + 4, y, ox + TUBE_X1 + (9 if big else 6.5), y, stroke=OUT,
                   stroke_width=1.4 if big else 0.9, stroke_linecap="round"))
    for t in (36, 38, 40, 42):
        y = reading_y(t) + oy
        d.add(text(12.5, y + 3.3, str(t), 9.5, OUT))
    # a snowflake at the cold end, a little flame at the hot end
    sx, sy = 13, reading_y(35) + oy + 14
    for a in (0, 60, 120):
        d.add(line(sx - 5 * math.cos(math.radians(a)), sy - 5 * math.sin(math.radians(a)),
                   sx + 5 * math.cos(math.radians(a)), sy + 5 * math.sin(math.radians(a)),
                   stroke="#2e8be0", stroke_width=1.6, stroke_linecap="round"))
    fx, fy = 13, reading_y(42) + oy - 14
    d.add(path(f"M{fx},{fy + 6} C{fx - 6},{fy + 5} {fx - 5},{fy - 2} {fx},{fy - 7} C{fx + 1},{fy - 2} "
               f"{fx + 6},{fy - 1} {fx + 5},{fy + 3} C{fx + 4},{fy + 6} {fx + 2},{fy + 6} {fx},{fy + 6} Z",
               fill="#ff7a2b", stroke="#c8401a", stroke_width=0.8))
    return d


def gauge_mask():
    d = Doc(48, 276)
    d.add(rect(0, 0, 48, 276, fill="#000000"))
    # the mask's centre sits at (1, -2) of the gauge
    d.add(path(tube_shape(0, 24 - 1, 138 + 2), fill="#ffffff"))
    return d


register(D + "thermometer11.png", 61, 288, gauge_back)
register(D + "thermometer13.png", 46, 274, gauge_column)
register(D + "thermometer12.png", 61, 288, gauge_scale)
register(D + "mask-thermometer11.png", 48, 276, gauge_mask, is_mask=True)


# -- ice pack -------------------------------------------------------------------------------
def snowflake(cx, cy, r, colour, w=1.6):
    out = []
    for a in (90, 30, -30):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        out.append(line(cx - r * ca, cy - r * sa, cx + r * ca, cy + r * sa, stroke=colour, stroke_width=w,
                        stroke_linecap="round"))
        for s in (-1, 1):
            bx, by = cx + s * r * 0.6 * ca, cy + s * r * 0.6 * sa
            for b in (-1, 1):
                ang = math.radians(a + b * 45 + (180 if s < 0 else 0))
                out.append(line(bx, by, bx + r * 0.32 * math.cos(ang), by + r * 0.32 * math.sin(ang),
                                stroke=colour, stroke_width=w * 0.8, stroke_linecap="round"))
    return group(*out)


def ice_pack_shape(d):
    body = d.linear([(0, "#e4f8ff"), (0.5, "#8fd8ff"), (1, "#3fa7e8")], 0, 0, 0.3, 1)
    pillow = ("M8,7 Q29,3 50,7 Q55,21.5 50,36 Q29,40 8,36 Q3,21.5 8,7 Z")
    parts = [
        path(pillow, fill=body, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"),
        # crimped seams at both ends
        path("M3,8 L8,7 L8,36 L3,35 Z", fill="#bfeaff", stroke=OUT, stroke_width=1.2, stroke_linejoin="round"),
        path("M55,8 L50,7 L50,36 L55,35 Z", fill="#bfeaff", stroke=OUT, stroke_width=1.2,
             stroke_linejoin="round"),
    ]
    for x in (4.5, 6.5, 51.5, 53.5):
        parts.append(line(x, 9, x, 34, stroke="#5bb2e6", stroke_width=0.7))
    # two ice cubes seen through the gel and a snowflake badge
    for (x, y, r) in ((15, 13, 8), (35, 23, 7)):
        parts.append(rect(x, y, r, r, 2, fill="#ffffff", opacity=0.7, stroke="#6cc3f2", stroke_width=0.8,
                          transform=f"rotate(15 {x + r / 2} {y + r / 2})"))
    parts.append(circle(30, 21.5, 10, fill="#ffffff", opacity=0.9, stroke="#4aa8e6", stroke_width=1))
    parts.append(snowflake(30, 21.5, 7.5, "#2b8fe0", 1.5))
    parts.append(shine(15, 11, 6, 2.2, -8, 0.7))
    return group(*parts)


def ice_pack():
    d = Doc(58, 43)
    d.add(ice_pack_shape(d))
    return d


register(D + "ice-pack.png", 58, 43, ice_pack)


# -- eye drops ------------------------------------------------------------------------------
def eye_drops_shape(d):
    body = d.linear([(0, "#c9f1ff"), (0.45, "#ffffff"), (1, "#8fd0f0")], 0, 0, 1, 0)
    parts = [
        # dropper tip at the top edge, where the drops come out
        path("M21.5,0.8 C23.5,4 26,9 26,14 L17,14 C17,9 19.5,4 21.5,0.8 Z", fill="#ffffff", stroke=OUT,
             stroke_width=1.3, stroke_linejoin="round"),
        rect(13, 13, 17, 13, 3, fill="#ff6f91", stroke=OUT, stroke_width=1.3),
        line(16.5, 15.5, 16.5, 23.5, stroke="#ffffff", stroke_width=1, opacity=0.7),
        path("M9,28 Q9,25 13,25 L30,25 Q34,25 34,28 L39,36 Q41,39 41,44 L41,82 Q41,88 35,88 L8,88 "
             "Q2,88 2,82 L2,44 Q2,39 4,36 Z", fill=body, stroke=OUT, stroke_width=1.4, stroke_linejoin="round"),
        rect(5, 46, 33, 32, 5, fill="#ffffff", stroke="#4ab0e8", stroke_width=1.1),
    ]
    # an eye with a drop above it on the label
    parts.append(path("M9,64 Q21.5,54 34,64 Q21.5,74 9,64 Z", fill="#ffffff", stroke=OUT, stroke_width=1.1))
    parts.append(circle(21.5, 64, 4.5, fill="#3aa0ff", stroke=OUT, stroke_width=0.8))
    parts.append(circle(21.5, 64, 2, fill=OUT))
    parts.append(circle(20.3, 62.8, 1, fill="#ffffff"))
    parts.append(path("M21.5,47.5 C23,50 24.5,52 24.5,53.5 A3,3 0 0 1 18.5,53.5 C18.5,52 20,50 21.5,47.5 Z",
                      fill="#3aa0ff"))
    parts.append(rect(5, 31, 3, 52, 1.5, fill="#ffffff", opacity=0.8))
    return group(*parts)


def eye_drops():
    d = Doc(43, 89)
    d.add(eye_drops_shape(d))
    return d


def drop_shape(d, w, h, light, main, dark, pointed_top=True):
    """A water drop filling w x h, its point at the top."""
    cx = w / 2
    r = w / 2 - 0.8
    cy = h - r - 0.8
    fill = d.radial([(0, light), (0.6, main), (1, dark)], 0.4, 0.65, 0.7)
    dd = (f"M{cx},0.8 C{cx + r * 0.5},{cy - r * 1.2} {cx + r},{cy - r * 0.55} {cx + r},{cy} "
          f"A{r},{r} 0 0 1 {cx - r},{cy} C{cx - r},{cy - r * 0.55} {cx - r * 0.5},{cy - r * 1.2} {cx},0.8 Z")
    return group(path(dd, fill=fill, stroke=dark, stroke_width=0.8),
             ellipse(cx - r * 0.4, cy - r * 0.25, r * 0.22, r * 0.38, fill="#ffffff", opacity=0.85))


def eye_drop():
    d = Doc(13, 19)
    d.add(drop_shape(d, 13, 19, "#e9fbff", "#7fd3ff", "#2f8fd6"))
    return d


register(D + "eye-drops.png", 43, 89, eye_drops)
register(D + "eye-drop.png", 13, 19, eye_drop)


# -- spoons ---------------------------------------------------------------------------------
def spoon_shape(d, syrup):
    """The spoon with its bowl on the right (the game shows it mirrored, bowl on the left)."""
    steel = d.linear([(0, "#ffffff"), (0.5, "#d5dde8"), (1, "#8e9bb0")], 0, 0, 0, 1)
    parts = [
        path("M4,9 Q2,13 4,17 Q8,20 18,17.5 L88,14.5 Q92,14 94,13 L94,11 Q92,10 88,9.6 L18,8.5 Q8,6 4,9 Z",
             fill=steel, stroke=OUT, stroke_width=1.3, stroke_linejoin="round"),
        ellipse(110, 12.5, 20.5, 11, fill=steel, stroke=OUT, stroke_width=1.4),
        ellipse(110.5, 12, 16.5, 8, fill="#eef2f7", stroke="#9aa7ba", stroke_width=0.8),
        line(10, 11, 60, 10.5, stroke="#ffffff", stroke_width=1.2, stroke_linecap="round", opacity=0.9),
    ]
    if syrup:
        light, main, dark = SYRUPS[syrup]
        fill = d.radial([(0, light), (0.7, main), (1, dark)], 0.4, 0.4, 0.7)
        parts.append(ellipse(110.5, 12.3, 15.5, 7.2, fill=fill, stroke=dark, stroke_width=0.8))
        parts.append(shine(104, 10, 5, 1.8, -5, 0.8))
    else:
        parts.append(shine(104, 9.5, 5, 1.6, -5, 0.8))
    return group(*parts)


def spoon(syrup):
    d = Doc(131, 26)
    d.add(spoon_shape(d, syrup))
    return d


for _i in range(7):
    register(D + f"spoon{_i}.png", 131, 26, spoon, (_i,))


# -- syrup bottles --------------------------------------------------------------------------
def bottle_shape(d, k, w=66, h=117):
    light, main, dark = SYRUPS[k]
    cx = w / 2
    glassfill = d.linear([(0, dark), (0.25, main), (0.6, light), (1, dark)], 0, 0, 1, 0)
    cap = d.linear([(0, "#ffffff"), (1, "#d8dee8")], 0, 0, 0, 1)
    out = []
    if k == 6:
        # a wide, round jar with a big cap
        body = f"M8,44 Q8,34 20,33 L{w - 20},33 Q{w - 8},34 {w - 8},44 L{w - 4},100 Q{w - 4},115 {w - 18},115 " \
               f"L18,115 Q4,115 4,100 Z"
        out += [rect(14, 8, w - 28, 26, 6, fill=cap, stroke=OUT, stroke_width=1.5)]
        for x in range(20, w - 18, 6):
            out.append(line(x, 11, x, 31, stroke="#b7c0cf", stroke_width=1))
        out.append(path(body, fill=glassfill, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"))
        lab = (12, 56, w - 24, 40)
    else:
        shapes = {
            1: f"M{cx - 7},30 L{cx + 7},30 L{cx + 7},40 Q{w - 4},46 {w - 4},62 L{w - 4},106 Q{w - 4},115 {w - 13},115"
               f" L13,115 Q4,115 4,106 L4,62 Q4,46 {cx - 7},40 Z",
            2: f"M{cx - 7},30 L{cx + 7},30 L{cx + 7},38 Q{w - 8},44 {w - 8},56 L{w - 8},108 Q{w - 8},115 {w - 15},115"
               f" L15,115 Q8,115 8,108 L8,56 Q8,44 {cx - 7},38 Z",
            3: f"M{cx - 8},30 L{cx + 8},30 L{cx + 8},40 L{w - 6},48 L{w - 6},110 Q{w - 6},115 {w - 11},115 "
               f"L11,115 Q6,115 6,110 L6,48 L{cx - 8},40 Z",
            4: f"M{cx - 7},30 L{cx + 7},30 L{cx + 7},52 C{w - 2},58 {w - 2},115 {cx},115 C2,115 2,58 {cx - 7},52 Z",
            5: f"M{cx - 7},30 L{cx + 7},30 L{cx + 7},36 Q{w - 5},40 {w - 5},52 L{w - 5},109 Q{w - 5},115 {w - 11},115"
               f" L11,115 Q5,115 5,109 L5,52 Q5,40 {cx - 7},36 Z",
        }
        out.append(rect(cx - 10, 6, 20, 25, 4, fill=cap if k != 3 else "#ffffff", stroke=OUT, stroke_width=1.5))
        for x in (cx - 6, cx - 2, cx + 2, cx + 6):
            out.append(line(x, 9, x, 28, stroke="#b7c0cf", stroke_width=0.9))
        out.append(path(shapes[k], fill=glassfill, stroke=OUT, stroke_width=1.6, stroke_linejoin="round"))
        lab = {1: (9, 64, w - 18, 36), 2: (12, 62, w - 24, 36), 3: (10, 60, w - 20, 40),
               4: (14, 74, w - 28, 26), 5: (9, 60, w - 18, 38)}[k]
    lx, ly, lw, lh = lab
    out.append(rect(lx, ly, lw, lh, 5, fill="#ffffff", stroke=dark, stroke_width=1.2))
    mx, my = lx + lw / 2, ly + lh / 2
    # each label has its own friendly sign, so the six can be told apart at a glance
    sign = k % 3
    if sign == 1:
        out.append(cross(mx, my, min(lw, lh) * 0.62, fill=main, stroke=dark, stroke_width=0.8))
    elif sign == 2:
        out.append(heart(mx, my + 1, min(lw, lh) * 0.62, fill=main, stroke=dark, stroke_width=1.3))
    else:
        out.append(path(star(mx, my, min(lw, lh) * 0.36, min(lw, lh) * 0.16, 5, round_=True), fill=main,
                        stroke=dark, stroke_width=0.8))
    out.append(rect(lx - 1 + 4 if k != 4 else cx - 16, 44 if k != 4 else 60, 4, 50 if k != 4 else 30, 2,
                    fill="#ffffff", opacity=0.55))
    return group(*out)


def bottle(k):
    w = 81 if k == 6 else 66
    d = Doc(w, 117)
    d.add(bottle_shape(d, k, w))
    return d


for _k in range(1, 7):
    register(D + f"syrup{_k}.png", 81 if _k == 6 else 66, 117, bottle, (_k,))


# -- the syrup shelf ------------------------------------------------------------------------
def syrup_shelf():
    d = Doc(360, 704)
    cx, cy = 180, 352
    d.add(rect(0, 0, 360, 704, fill="#2a1838", opacity=0.55))
    wood = d.linear([(0, "#e0a062"), (1, "#b86e35")], 0, 0, 0, 1)
    back = d.linear([(0, "#e9fbf4"), (1, "#c6efe2")], 0, 0, 0, 1)
    x0, x1, y0, y1 = cx - 152, cx + 152, cy - 236, cy + 250
    d.add(rect(x0 - 8, y0 - 8, x1 - x0 + 16, y1 - y0 + 16, 18, fill=wood, stroke=OUT, stroke_width=3))
    d.add(rect(x0 + 6, y0 + 38, x1 - x0 - 12, y1 - y0 - 44, 8, fill=back, stroke="#8a5a30", stroke_width=2))
    # the sign on top: a white cross on a red badge
    d.add(rect(cx - 22, y0 - 2, 44, 34, 8, fill="#ef3b4a", stroke=OUT, stroke_width=2))
    d.add(cross(cx, y0 + 15, 24, fill="#ffffff"))
    for x in (x0 + 20, x1 - 20):
        d.add(circle(x, y0 + 15, 5, fill="#ffd45c", stroke=OUT, stroke_width=1.2))
    # wallpaper dots on the back wall
    for i in range(9):
        for j in range(15):
            x = x0 + 22 + i * 33 + (16 if j % 2 else 0)
            y = y0 + 52 + j * 30
            if x < x1 - 12:
                d.add(circle(x, y, 2.4, fill="#ffffff", opacity=0.8))
    # three planks, the bottles stand on them (bottoms at -63.5, 76.5 and 216.5 from the centre)
    for top in (-63.5, 76.5, 216.5):
        y = cy + top
        d.add(rect(x0 + 2, y + 9, x1 - x0 - 4, 6, fill="#000000", opacity=0.15))
        d.add(rect(x0 + 2, y - 1, x1 - x0 - 4, 12, 3, fill=wood, stroke=OUT, stroke_width=2))
        d.add(line(x0 + 8, y + 2.5, x1 - 8, y + 2.5, stroke="#f6c48e", stroke_width=2, stroke_linecap="round"))
        # soft shadows where the bottles will stand
        for bx in (-69, 62):
            d.add(ellipse(cx + bx, y + 1, 30, 3.5, fill="#000000", opacity=0.12))
    return d


register(D + "bg-syrup.png", 360, 704, syrup_shelf)
