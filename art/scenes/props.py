"""Symptom props: germs and their splashes, fall props (twigs, thorny leaves, dirt, rash, balm, tick,
caterpillar sheet), the fever glow, and the small particle pictures."""
import math
from svgkit import (Doc, circle, ellipse, rect, path, line, group, tr, blob, splat, smooth,
                    star, rng)

INK = "#2e1f3d"


# -- germs ------------------------------------------------------------------------------------
# A germ is a wobbly blob with bumps, big mischievous eyes under slanted brows and a toothy grin.
THROAT_GERMS = {
    # id: (light, main, dark, features)
    1: ("#c8f56a", "#7fd13b", "#3f8a1f", {"antennae": True, "eyes": 2, "mouth": "grin"}),
    2: ("#e6b8ff", "#a45ee8", "#5d2aa0", {"horns": True, "eyes": 2, "mouth": "tongue"}),
    3: ("#ffd089", "#ff9a2e", "#c25a0c", {"spikes": True, "eyes": 2, "mouth": "grin"}),
    4: ("#a8e6ff", "#3eb2f0", "#1c6aa8", {"eyes": 1, "mouth": "fangs"}),
    5: ("#ffc2df", "#ff6fae", "#b8306c", {"antennae": True, "eyes": 2, "mouth": "tongue"}),
    6: ("#fff49a", "#f5d31f", "#b39100", {"spikes": True, "eyes": 1, "mouth": "grin"}),
}
EAR_GERMS = {
    1: ("#b8f5c9", "#37c46a", "#1d7a3d", {"legs": True, "eyes": 2, "mouth": "grin"}),
    2: ("#ffd0b0", "#ff7a45", "#b8421a", {"spikes": True, "legs": True, "eyes": 2, "mouth": "fangs"}),
}


def germ(d, cx, cy, rx, ry, palette, seed=1):
    light, main, dark, f = palette
    body_fill = d.radial([(0, light), (0.55, main), (1, dark)], 0.38, 0.32, 0.75)
    out = []
    r = rng(seed)
    if f.get("antennae"):
        for s in (-1, 1):
            tipx, tipy = cx + s * rx * 0.75, cy - ry - 5.5
            out.append(path(f"M{cx + s * rx * 0.25},{cy - ry * 0.8} Q{cx + s * rx * 0.2},{tipy} {tipx},{tipy + 1.5}",
                            fill="none", stroke=dark, stroke_width=1.6, stroke_linecap="round"))
            out.append(circle(tipx, tipy + 1, 2.4, fill=main, stroke=dark, stroke_width=1))
    if f.get("horns"):
        for s in (-1, 1):
            bx = cx + s * rx * 0.45
            out.append(path(f"M{bx - 3},{cy - ry * 0.75} L{bx + s * 2.5},{cy - ry - 5} L{bx + 3},{cy - ry * 0.7} Z",
                            fill="#fff6e8", stroke=dark, stroke_width=1, stroke_linejoin="round"))
    if f.get("legs"):
        for i in (-2, -1, 1, 2):
            lx = cx + i * rx * 0.3
            out.append(path(f"M{lx},{cy + ry * 0.7} q{i * 1.2},{ry * 0.35} {i * 2.2},{ry * 0.3}", fill="none",
                            stroke=dark, stroke_width=2.2, stroke_linecap="round"))
    # bumps round the rim, or sharper spikes
    nb = 10
    for i in range(nb):
        a = 2 * math.pi * (i + 0.3) / nb
        bx, by = cx + rx * 0.97 * math.cos(a), cy + ry * 0.97 * math.sin(a)
        if f.get("spikes"):
            tx, ty = cx + (rx + 4.5) * math.cos(a), cy + (ry + 4.5) * math.sin(a)
            px, py = -math.sin(a) * 2.6, math.cos(a) * 2.6
            out.append(path(f"M{bx + px},{by + py} L{tx},{ty} L{bx - px},{by - py} Z", fill=main,
                            stroke=dark, stroke_width=1, stroke_linejoin="round"))
        else:
            out.append(circle(bx, by, 2.3 + 0.6 * next(r), fill=main, stroke=dark, stroke_width=1))
    out.append(path(blob(cx, cy, rx, ry, n=12, wobble=0.06, phase=seed * 0.7), fill=body_fill, stroke=dark,
                    stroke_width=1.4))
    out.append(ellipse(cx - rx * 0.45, cy - ry * 0.5, rx * 0.22, ry * 0.13, fill="#ffffff", opacity=0.55,
                       transform=f"rotate(-30 {cx - rx * 0.45} {cy - ry * 0.5})"))
    # eyes: looking sideways, upper lid drawn down a little, brows slanting inwards = up to mischief
    ey = cy - ry * 0.18
    if f["eyes"] == 2:
        er = min(rx, ry) * 0.3
        for s in (-1, 1):
            ex = cx + s * rx * 0.36
            out.append(ellipse(ex, ey, er, er * 1.15, fill="#ffffff", stroke=INK, stroke_width=1))
            out.append(circle(ex + er * 0.35, ey + er * 0.2, er * 0.55, fill=INK))
            out.append(circle(ex + er * 0.2, ey - er * 0.05, er * 0.18, fill="#ffffff"))
            out.append(path(f"M{ex - er * 1.05},{ey - er * 0.3} Q{ex},{ey - er * 1.35} {ex + er * 1.05},{ey - er * 0.3} "
                            f"L{ex + er * 1.05},{ey - er * 1.3} L{ex - er * 1.05},{ey - er * 1.3} Z",
                            fill=main, stroke="none"))
            out.append(path(f"M{ex - er * 1.0},{ey - er * 0.35} Q{ex},{ey - er * 1.25} {ex + er * 1.0},{ey - er * 0.35}",
                            fill="none", stroke=INK, stroke_width=1))
            out.append(line(ex - s * er * 1.1, ey - er * 1.9, ex + s * er * 0.9, ey - er * 1.25, stroke=INK,
                            stroke_width=1.6, stroke_linecap="round"))
    else:
        er = min(rx, ry) * 0.42
        out.append(ellipse(cx, ey, er, er * 1.1, fill="#ffffff", stroke=INK, stroke_width=1.1))
        out.append(circle(cx + er * 0.3, ey + er * 0.15, er * 0.5, fill=INK))
        out.append(circle(cx + er * 0.15, ey - er * 0.1, er * 0.16, fill="#ffffff"))
        out.append(path(f"M{cx - er * 1.1},{ey - er * 0.25} Q{cx},{ey - er * 1.3} {cx + er * 1.1},{ey - er * 0.25} "
                        f"L{cx + er * 1.1},{ey - er * 1.3} L{cx - er * 1.1},{ey - er * 1.3} Z", fill=main))
        out.append(path(f"M{cx - er * 1.05},{ey - er * 0.3} Q{cx},{ey - er * 1.2} {cx + er * 1.05},{ey - er * 0.3}",
                        fill="none", stroke=INK, stroke_width=1))
        out.append(path(f"M{cx - er * 1.1},{ey - er * 1.55} L{cx},{ey - er * 1.05} L{cx + er * 1.1},{ey - er * 1.55}",
                        fill="none", stroke=INK, stroke_width=1.6, stroke_linecap="round", stroke_linejoin="round"))
    # mouth
    my, mw = cy + ry * 0.38, rx * 0.55
    grin = f"M{cx - mw},{my - 1} Q{cx},{my + ry * 0.42} {cx + mw},{my - 1} Q{cx},{my + ry * 0.12} {cx - mw},{my - 1} Z"
    out.append(path(grin, fill="#5a1030", stroke=INK, stroke_width=1, stroke_linejoin="round"))
    if f["mouth"] == "grin":
        out.append(path(f"M{cx - mw * 0.35},{my + 0.6} l{mw * 0.3},0 l-{mw * 0.15},{ry * 0.14} Z", fill="#ffffff"))
    elif f["mouth"] == "fangs":
        for s in (-1, 1):
            out.append(path(f"M{cx + s * mw * 0.55},{my + 0.3} l{s * -mw * 0.25},0.4 l{s * mw * 0.1},{ry * 0.17} Z",
                            fill="#ffffff"))
    elif f["mouth"] == "tongue":
        out.append(path(f"M{cx + mw * 0.05},{my + ry * 0.15} q{mw * 0.25},{ry * 0.35} {mw * 0.5},0 Z", fill="#ff6b8a",
                        stroke=INK, stroke_width=0.8))
    return group(*out)


def throat_germ(i):
    w, h = {1: (37, 48), 2: (38, 43), 3: (38, 46), 4: (37, 43), 5: (37, 48), 6: (38, 43)}[i]
    d = Doc(w, h)
    pal = THROAT_GERMS[i]
    top = 9 if pal[3].get("antennae") or pal[3].get("horns") else 5
    ry = (h - top - 3) / 2
    rx = w / 2 - 5
    d.add(germ(d, w / 2, top + ry, rx, ry, pal, seed=i))
    return d


def ear_germ(i):
    w = {1: 44, 2: 45}[i]
    d = Doc(w, w)
    d.add(germ(d, w / 2, w / 2 - 2.5, w / 2 - 6, w / 2 - 8, EAR_GERMS[i], seed=10 + i))
    return d


def goo(d, w, h, light, main, dark, seed):
    """A squashed-germ splat: lumpy core, droplets around it, a shine."""
    cx, cy = w / 2, h / 2
    r = rng(seed)
    out = []
    for i in range(6):
        a = 2 * math.pi * (i + next(r)) / 6
        dist = 0.42 + 0.06 * next(r)
        rr = 1.6 + 1.4 * next(r)
        out.append(circle(cx + w * dist * math.cos(a) * 0.95, cy + h * dist * math.sin(a) * 0.95, rr, fill=main,
                          stroke=dark, stroke_width=0.8))
    core = splat(cx, cy, 1, n=8, seed=seed)
    fill = d.radial([(0, light), (0.6, main), (1, dark)], 0.45, 0.4, 0.7)
    out.append(group(path(core, fill=fill, stroke=dark, stroke_width=0.04),
                     transform=tr(cx, cy, 0, (w * 0.36), (h * 0.36)) + f" translate({-cx} {-cy})"))
    out.append(ellipse(cx - w * 0.1, cy - h * 0.1, w * 0.08, h * 0.05, fill="#ffffff", opacity=0.6))
    return group(*out)


THROAT_SPLASH = {1: (54, 50), 2: (37, 42), 3: (58, 35), 4: (39, 34), 5: (39, 42), 6: (41, 34)}
EAR_SPLASH = {1: (42, 43), 2: (44, 47)}


def throat_splash(i):
    w, h = THROAT_SPLASH[i]
    d = Doc(w, h)
    light, main, dark, _ = THROAT_GERMS[i]
    d.add(goo(d, w, h, light, main, dark, seed=20 + i))
    return d


def ear_splash(i):
    w, h = EAR_SPLASH[i]
    d = Doc(w, h)
    pal = ("#e9ff9e", "#b5e445", "#6f9a18") if i == 1 else ("#d6fff0", "#6fe0b5", "#2b9a72")
    d.add(goo(d, w, h, *pal, seed=30 + i))
    return d


# -- fall props -------------------------------------------------------------------------------
BARK, BARK_DARK = "#9a6232", "#5e3716"


def branch(i):
    if i == 1:
        d = Doc(34, 26)
        d.add(path("M3,21 C10,17 18,14 31,6", fill="none", stroke=BARK_DARK, stroke_width=4.4, stroke_linecap="round"),
              path("M3,21 C10,17 18,14 31,6", fill="none", stroke=BARK, stroke_width=2.8, stroke_linecap="round"),
              path("M15,15 C14,10 15,6 17,3", fill="none", stroke=BARK, stroke_width=2, stroke_linecap="round"),
              path("M17,3 C22,0 26,3 23,7 C21,9 17,7 17,3 Z", fill="#76c84d", stroke="#3c7d26", stroke_width=1),
              path("M24,10 C28,12 30,17 26,19 C23,20 21,15 24,10 Z", fill="#9bd866", stroke="#3c7d26", stroke_width=1))
    else:
        d = Doc(38, 23)
        d.add(path("M3,16 C12,13 24,13 35,8", fill="none", stroke=BARK_DARK, stroke_width=4.2, stroke_linecap="round"),
              path("M3,16 C12,13 24,13 35,8", fill="none", stroke=BARK, stroke_width=2.6, stroke_linecap="round"),
              path("M12,14 C10,9 10,6 8,3", fill="none", stroke=BARK, stroke_width=1.8, stroke_linecap="round"),
              path("M24,13 C26,17 28,19 31,20", fill="none", stroke=BARK, stroke_width=1.8, stroke_linecap="round"),
              path("M8,3 C12,1 15,4 12,7 C10,8 8,6 8,3 Z", fill="#e0a43a", stroke="#8a5a14", stroke_width=1),
              circle(32, 6.5, 1.4, fill=BARK_DARK))
    return d


def holly(d, cx, cy, length, width, rot, points=3, colour=("#8bd45c", "#4caf50", "#2e6b22")):
    """A leaf with a spiky, thorny edge and a thorn at its tip."""
    light, main, dark = colour
    pts = []
    n = points * 2 + 1
    for side in (1, -1):
        rng_ = range(n + 1) if side == 1 else range(n, -1, -1)
        for j in rng_:
            t = j / n
            y = -length / 2 + length * t
            half = width / 2 * math.sin(math.pi * t) ** 0.8
            spike = 1.35 if j % 2 == 1 else 0.8
            pts.append((side * half * spike, y))
    fill = d.linear([(0, light), (1, main)], 0, 0, 1, 1)
    leaf = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts) + "Z"
    return group(path(leaf, fill=fill, stroke=dark, stroke_width=1, stroke_linejoin="round"),
                 line(0, -length / 2 - 2.5, 0, length / 2 - 1, stroke=dark, stroke_width=1, stroke_linecap="round"),
                 path(f"M-1,{-length / 2 + 1} L0,{-length / 2 - 4} L1,{-length / 2 + 1} Z", fill="#f5ecd0",
                      stroke=dark, stroke_width=0.6),
                 transform=tr(cx, cy, rot))


def leaf(i):
    if i == 1:
        d = Doc(24, 33)
        d.add(holly(d, 12, 17.5, 25, 15, 8))
    elif i == 2:
        d = Doc(24, 24)
        d.add(holly(d, 12, 12.5, 17, 14, -40, points=2, colour=("#b6e36b", "#7cb342", "#3f6b17")))
    else:
        d = Doc(32, 31)
        d.add(holly(d, 12, 16, 21, 12, -25, points=2, colour=("#9be07a", "#43a047", "#265e22")),
              holly(d, 20, 15, 21, 12, 30, points=2))
    return d


def dirt():
    d = Doc(35, 30)
    soft = d.blur(1.6)
    d.add(path(blob(17.5, 15, 13, 10.5, n=11, wobble=0.12, phase=0.8), fill="#7a4a22", opacity=0.55, filter=soft),
          path(blob(17, 15.5, 9, 7, n=9, wobble=0.15, phase=2.1), fill="#5e3716", opacity=0.45, filter=soft))
    r = rng(7)
    for _ in range(9):
        d.add(circle(6 + 23 * next(r), 6 + 18 * next(r), 0.8 + 1.1 * next(r), fill="#4a2a10", opacity=0.7))
    return d


def rash():
    d = Doc(22, 19)
    base = d.radial([(0, ("#ff4a5a", 0.75)), (0.7, ("#ff6b7a", 0.45)), (1, ("#ff8a95", 0))])
    d.add(ellipse(11, 9.5, 10.5, 9, fill=base))
    for x, y, r in ((7, 7, 2.3), (13.5, 6, 2), (10, 11.5, 2.5), (15.5, 11.5, 1.8), (5.5, 12, 1.6)):
        d.add(circle(x, y, r, fill="#e8283c", stroke="#b3122a", stroke_width=0.6),
              circle(x - r * 0.35, y - r * 0.35, r * 0.35, fill="#ff9aa5"))
    return d


def balm_drop():
    d = Doc(22, 19)
    cream = d.radial([(0, "#ffffff"), (0.8, "#f3f7fb"), (1, "#cddbe8")], 0.4, 0.35, 0.7)
    d.add(path(blob(11, 10, 9.5, 7.8, n=10, wobble=0.09, phase=0.4), fill=cream, stroke="#b6c7d8",
               stroke_width=0.8),
          path("M6,10 C7,6 13,5 15,8 C16,10 13,12 11,11", fill="none", stroke="#c9d8e6", stroke_width=1.1,
               stroke_linecap="round"),
          ellipse(8, 7, 2.2, 1.3, fill="#ffffff"))
    return d


def tick_legs():
    d = Doc(14, 15)
    legs = []
    for s in (-1, 1):
        for (ex, ey, qx, qy) in ((6.5, -4.5, 4.5, -3), (6.8, -0.5, 5, -0.8), (6.6, 3.5, 5, 2.2), (5.6, 7, 4, 4.5)):
            legs.append(f"M7,{6 + ey * 0.25} Q{7 + s * qx},{6 + qy} {7 + s * ex},{6 + ey}")
    d.add(group(path(" ".join(legs), fill="none", stroke="#3b2416", stroke_width=1.1, stroke_linecap="round"),
                transform="translate(7 7) scale(0.88) translate(-7 -7)"))
    return d


def tick_body():
    d = Doc(14, 15)
    shell = d.radial([(0, "#c0644a"), (0.6, "#8a3322"), (1, "#4e1a10")], 0.4, 0.3, 0.7)
    d.add(ellipse(7, 8.6, 5.6, 6.1, fill=shell, stroke="#3b140b", stroke_width=0.8),
          path("M7,4 L7,13.5", stroke="#5e2216", stroke_width=0.6, opacity=0.7),
          ellipse(5, 6.5, 1.6, 1.1, fill="#ffffff", opacity=0.5))
    return d


def tick_eyes():
    d = Doc(14, 15)
    d.add(path("M3.6,3.8 C3.6,0.6 10.4,0.6 10.4,3.8 C10.4,5 3.6,5 3.6,3.8 Z", fill="#3b2416"),
          circle(5.4, 2.9, 1.25, fill="#ffffff"), circle(8.6, 2.9, 1.25, fill="#ffffff"),
          circle(5.7, 3.1, 0.6, fill="#111111"), circle(8.9, 3.1, 0.6, fill="#111111"))
    return d


CATERPILLAR_COLOURS = {
    1: ("#c6f27a", "#7ccf3c", "#3d7f1c", "#ffe14d"),
    2: ("#ffd08a", "#ff9a2e", "#b85a10", "#7b4bd6"),
}


def caterpillar_frame(d, ox, oy, colour, pose):
    """One 19 x 26 frame seen from above, head at the top. pose 0 stretched, 1 mid, 2 bunched."""
    light, main, dark, spot = CATERPILLAR_COLOURS[colour]
    seg_fill = d.radial([(0, light), (1, main)], 0.4, 0.35, 0.7)
    cx = ox + 9.5
    if pose == 0:
        ys, rs, xs = [21.5, 18, 14.5, 11, 7.5], [2.9, 3.1, 3.2, 3.3, 3.4], [0, 0, 0, 0, 0]
        head_y = 4.6
    elif pose == 1:
        ys, rs, xs = [22, 19, 16, 13, 10], [3.1, 3.4, 3.6, 3.6, 3.5], [0.8, -0.8, 1, -0.6, 0.3]
        head_y = 7
    else:
        ys, rs, xs = [22.3, 20, 17.6, 15, 12.6], [3.3, 3.8, 4.3, 4.2, 3.8], [2.2, -2.4, 2.6, -1.8, 0.8]
        head_y = 9.3
    out = []
    for x, y, r in zip(xs, ys, rs):
        out.append(circle(cx + x - r - 0.6, oy + y + 0.8, 0.9, fill=dark))
        out.append(circle(cx + x + r + 0.6, oy + y + 0.8, 0.9, fill=dark))
    for x, y, r in zip(xs, ys, rs):
        out.append(circle(cx + x, oy + y, r, fill=seg_fill, stroke=dark, stroke_width=0.8))
        out.append(circle(cx + x, oy + y - r * 0.2, r * 0.3, fill=spot))
    hy = oy + head_y
    out += [
        path(f"M{cx - 1.5},{hy - 2.5} Q{cx - 3},{hy - 4.8} {cx - 4},{hy - 4.2}", fill="none", stroke=dark,
             stroke_width=0.8, stroke_linecap="round"),
        path(f"M{cx + 1.5},{hy - 2.5} Q{cx + 3},{hy - 4.8} {cx + 4},{hy - 4.2}", fill="none", stroke=dark,
             stroke_width=0.8, stroke_linecap="round"),
        circle(cx, hy, 3.7, fill=main, stroke=dark, stroke_width=0.8),
        circle(cx - 1.4, hy - 0.4, 1.15, fill="#ffffff"), circle(cx + 1.4, hy - 0.4, 1.15, fill="#ffffff"),
        circle(cx - 1.2, hy - 0.1, 0.55, fill="#111111"), circle(cx + 1.6, hy - 0.1, 0.55, fill="#111111"),
        path(f"M{cx - 1},{hy + 1.6} Q{cx},{hy + 2.5} {cx + 1},{hy + 1.6}", fill="none", stroke="#111111",
             stroke_width=0.5),
    ]
    clip = d.clip(rect(ox, oy, 19, 26))
    return group(*out, clip_path=clip)


CATERPILLAR_FRAMES = [(2, 2 + 30 * i, 19, 26) for i in range(6)]


def caterpillar_sheet():
    d = Doc(21, 178)
    for i, (x, y, _, _) in enumerate(CATERPILLAR_FRAMES):
        d.add(caterpillar_frame(d, x, y, 1 if i < 3 else 2, i % 3))
    return d


# -- fever glow and particles -----------------------------------------------------------------
def fever_redness():
    d = Doc(105, 45)
    glow = d.radial([(0, ("#ff2d2d", 0.75)), (0.55, ("#ff4d3d", 0.45)), (1, ("#ff6a4d", 0))])
    d.add(ellipse(52.5, 22.5, 52, 22, fill=glow))
    return d


def finish_particle(i):
    d = Doc(42, 42)
    if i == 1:
        fill = d.radial([(0, "#fffbe0"), (0.5, "#ffe44d"), (1, "#ffb300")], 0.5, 0.45, 0.6)
        d.add(path(star(21, 22, 19, 8.5, 5, round_=True), fill=fill, stroke="#ff9800", stroke_width=1.2),
              ellipse(16, 15, 3.5, 2, fill="#ffffff", opacity=0.7, transform="rotate(-30 16 15)"))
    elif i == 2:
        glow = d.radial([(0, ("#ffffff", 1)), (0.3, ("#fff6c2", 0.8)), (1, ("#fff6c2", 0))])
        d.add(circle(21, 21, 20, fill=glow),
              path(star(21, 21, 20, 3.2, 4, rot=-90), fill="#ffffff"),
              path(star(21, 21, 10, 2.2, 4, rot=-45), fill="#fff3a0"))
    else:
        fill = d.radial([(0, "#ffe0f0"), (0.55, "#ff7ab8"), (1, "#e83e8c")], 0.45, 0.4, 0.65)
        heart = "M21,35 C9,27 4,20 4,14 C4,8 9,5 13.5,5 C17,5 19.5,7.5 21,10 C22.5,7.5 25,5 28.5,5 " \
                "C33,5 38,8 38,14 C38,20 33,27 21,35 Z"
        d.add(path(heart, fill=fill, stroke="#c2185b", stroke_width=1.2),
              ellipse(13, 12, 3.5, 2.2, fill="#ffffff", opacity=0.7, transform="rotate(-35 13 12)"))
    return d


LEAF_COLOURS = {1: ("#9be36b", "#4caf50", "#2e7d32"), 2: ("#d4e86a", "#8bc34a", "#558b2f"),
                3: ("#b9f0a0", "#66bb6a", "#2e7d32")}


def reception_leaf(i):
    d = Doc(23, 46)
    light, main, dark = LEAF_COLOURS[i]
    fill = d.linear([(0, light), (1, main)], 0, 0, 1, 1)
    if i == 1:
        shape = "M11.5,2 C20,10 21,26 11.5,40 C2,26 3,10 11.5,2 Z"
    elif i == 2:
        shape = "M11.5,3 C18,6 22,16 19,26 C17,33 14,37 11.5,40 C9,37 6,33 4,26 C1,16 5,6 11.5,3 Z"
    else:
        shape = "M11.5,2 C16,8 21,14 19,22 C21,26 17,34 11.5,40 C6,34 2,26 4,22 C2,14 7,8 11.5,2 Z"
    d.add(path(shape, fill=fill, stroke=dark, stroke_width=1.1),
          path("M11.5,5 L11.5,44", stroke=dark, stroke_width=1.2, stroke_linecap="round"),
          path("M11.5,16 L7,12 M11.5,16 L16,12 M11.5,25 L6.5,20.5 M11.5,25 L16.5,20.5 M11.5,33 L8,29.5 "
               "M11.5,33 L15,29.5", fill="none", stroke=dark, stroke_width=0.8, stroke_linecap="round", opacity=0.8))
    return d
