"""The big pictures: title art, reception room and bush, treatment room and bed, bottom strip.

Backgrounds are 360 wide (they overhang the 320-wide content) and tall enough for any screen shape;
what matters sits in the middle band that every screen shows, and the rest stays calm.
"""
import math
from svgkit import Doc, circle, ellipse, rect, path, line, group, tr, text, blob, smooth, rng, polygon
import ui


def sky_window(d, x, y, w, h, frame="#ffffff", curtains="#ff8fa3"):
    sky = d.linear([(0, "#7fd0ff"), (1, "#d8f3ff")])
    clip = d.clip(rect(x, y, w, h, 6))
    inside = group(rect(x, y, w, h, 0, fill=sky),
                   circle(x + w * 0.8, y + h * 0.25, h * 0.14, fill="#fff176"),
                   ellipse(x + w * 0.3, y + h * 0.3, w * 0.16, h * 0.07, fill="#ffffff"),
                   ellipse(x + w * 0.4, y + h * 0.25, w * 0.1, h * 0.07, fill="#ffffff"),
                   ellipse(x + w * 0.3, y + h * 1.05, w * 0.6, h * 0.32, fill="#8fd65a"),
                   ellipse(x + w * 0.85, y + h * 1.1, w * 0.5, h * 0.36, fill="#6cc24a"),
                   circle(x + w * 0.15, y + h * 0.62, h * 0.13, fill="#4caf50"),
                   rect(x + w * 0.15 - 2, y + h * 0.7, 4, h * 0.2, 0, fill="#8a5a33"),
                   clip_path=clip)
    cur = []
    if curtains:
        cl = d.linear([(0, curtains), (1, ui._darker(curtains, 0.85))], 0, 0, 1, 0)
        cur = [path(f"M{x - 8},{y - 8} L{x + w * 0.22},{y - 8} C{x + w * 0.12},{y + h * 0.4} {x + w * 0.2},{y + h * 0.7} "
                    f"{x + w * 0.05},{y + h + 8} L{x - 8},{y + h + 8} Z", fill=cl),
               path(f"M{x + w + 8},{y - 8} L{x + w * 0.78},{y - 8} C{x + w * 0.88},{y + h * 0.4} {x + w * 0.8},{y + h * 0.7} "
                    f"{x + w * 0.95},{y + h + 8} L{x + w + 8},{y + h + 8} Z", fill=cl),
               rect(x - 12, y - 13, w + 24, 6, 3, fill="#b07a4a")]
    return group(rect(x - 5, y - 5, w + 10, h + 10, 9, fill=frame, stroke="#c9b79a", stroke_width=1.5),
                 inside,
                 line(x + w / 2, y, x + w / 2, y + h, stroke=frame, stroke_width=4),
                 line(x, y + h / 2, x + w, y + h / 2, stroke=frame, stroke_width=4),
                 rect(x - 9, y + h + 3, w + 18, 7, 3, fill=frame, stroke="#c9b79a", stroke_width=1.2),
                 *cur)


def wall_stripes(d, x0, x1, y0, y1, colour, step=24, opacity=0.35):
    return group(*[rect(x, y0, step / 2, y1 - y0, 0, fill=colour, opacity=opacity)
                   for x in range(int(x0), int(x1), step)])


def paw_cross_sign(d, cx, cy, s=1.0):
    return group(circle(0, 0, 24, fill="#ffffff", stroke="#ff9aa9", stroke_width=3),
                 rect(-6, -16, 12, 32, 3, fill="#ff5a6e"), rect(-16, -6, 32, 12, 3, fill="#ff5a6e"),
                 group(ui.paw(0, 2, 0.6, "#ffffff")), transform=tr(cx, cy, 0, s))


# -- treatment room -----------------------------------------------------------------------------
def room_bg():
    d = Doc(360, 704)
    wall = d.linear([(0, "#d9f6ee"), (1, "#bfeee0")])
    floor = d.linear([(0, "#ffe0b2"), (1, "#f5c48a")])
    d.add(rect(0, 0, 360, 704, 0, fill=wall),
          wall_stripes(d, 0, 360, 0, 470, "#ffffff", 30, 0.28),
          rect(0, 455, 360, 22, 0, fill="#9fdcc8"),
          rect(0, 452, 360, 6, 0, fill="#ffffff", opacity=0.8),
          rect(0, 477, 360, 227, 0, fill=floor))
    for i in range(8):  # floor boards, in perspective
        x = -40 + i * 60
        d.add(line(180 + (x - 180) * 0.55, 477, x, 704, stroke="#e3a866", stroke_width=1.5, opacity=0.7))
    d.add(line(0, 560, 360, 560, stroke="#e3a866", stroke_width=1.2, opacity=0.5),
          line(0, 630, 360, 630, stroke="#e3a866", stroke_width=1.2, opacity=0.5))
    d.add(sky_window(d, 258, 120, 78, 96, curtains="#8fd0ff"),
          paw_cross_sign(d, 180, 136, 0.9),
          # a potted plant at the left, a cabinet at the right (beside the bed)
          group(rect(-14, 0, 28, 26, 5, fill="#ff8a65", stroke="#c75b39", stroke_width=1.5),
                path("M0,0 C-20,-10 -24,-40 -6,-52 C-4,-36 -2,-18 0,0 Z", fill="#66bb6a", stroke="#2e7d32", stroke_width=1.2),
                path("M0,0 C18,-12 24,-38 8,-50 C6,-34 4,-16 0,0 Z", fill="#81c784", stroke="#2e7d32", stroke_width=1.2),
                path("M0,0 C-4,-22 2,-46 0,-62 C10,-44 8,-22 0,0 Z", fill="#4caf50", stroke="#2e7d32", stroke_width=1.2),
                transform=tr(30, 452)),
          group(rect(0, 0, 48, 70, 6, fill="#ffffff", stroke="#9fb8c8", stroke_width=1.5),
                rect(5, 6, 38, 26, 3, fill="#e3f2fd", stroke="#9fb8c8", stroke_width=1),
                rect(5, 38, 38, 26, 3, fill="#e3f2fd", stroke="#9fb8c8", stroke_width=1),
                circle(24, 19, 2, fill="#9fb8c8"), circle(24, 51, 2, fill="#9fb8c8"),
                rect(8, -16, 9, 16, 2, fill="#ff8fa3", stroke="#c2185b", stroke_width=1),
                rect(21, -12, 8, 12, 2, fill="#81d4fa", stroke="#0277bd", stroke_width=1),
                rect(32, -18, 8, 18, 2, fill="#c5e1a5", stroke="#558b2f", stroke_width=1),
                transform=tr(310, 390)))
    return d


def bed():
    """A friendly clinic bed: wooden head and posts, a pillow, a white sheet and a folded blanket.
    The patient sits on the sheet, its head in front of the headboard."""
    d = Doc(310, 422)
    wood = d.linear([(0, "#f0b878"), (1, "#c98a4e")])
    post = d.linear([(0, "#e6a862"), (1, "#b8773c")], 0, 0, 1, 0)
    sheet = d.linear([(0, "#ffffff"), (1, "#e3eef7")])
    blanket = d.linear([(0, "#ffa8c5"), (1, "#f06f9a")])
    pillow = d.radial([(0, "#ffffff"), (1, "#dbe7f2")], 0.5, 0.4, 0.7)
    d.add(
        path("M40,270 L40,110 C40,50 100,28 155,28 C210,28 270,50 270,110 L270,270 Z", fill=wood,
             stroke="#8a5a2a", stroke_width=2.5),
        path("M62,262 L62,118 C62,72 110,52 155,52 C200,52 248,72 248,118 L248,262 Z", fill="#ffd9a8",
             stroke="#c98a4e", stroke_width=2),
        group(path("M0,6 C-10,-4 -22,4 -14,14 L0,26 L14,14 C22,4 10,-4 0,6 Z", fill="#ff6f8a",
                   stroke="#c2185b", stroke_width=1.5), transform=tr(155, 32, 0, 0.9)),
        rect(22, 70, 20, 330, 8, fill=post, stroke="#8a5a2a", stroke_width=2),
        rect(268, 70, 20, 330, 8, fill=post, stroke="#8a5a2a", stroke_width=2),
        circle(32, 66, 12, fill=wood, stroke="#8a5a2a", stroke_width=2),
        circle(278, 66, 12, fill=wood, stroke="#8a5a2a", stroke_width=2),
        circle(28, 62, 4, fill="#ffffff", opacity=0.5), circle(274, 62, 4, fill="#ffffff", opacity=0.5),
        rect(60, 196, 190, 56, 26, fill=pillow, stroke="#9fb8c8", stroke_width=2),
        path("M80,224 C110,214 200,214 230,224", fill="none", stroke="#c9d9e8", stroke_width=2,
             stroke_linecap="round"),
        # the sheet the patient sits on, seen from a little above
        path("M26,250 L284,250 L300,340 L10,340 Z", fill=sheet, stroke="#9fb8c8", stroke_width=2,
             stroke_linejoin="round"),
        # folded blanket over the front edge
        path("M6,318 L304,318 L304,372 C304,380 298,384 290,384 L20,384 C12,384 6,380 6,372 Z", fill=blanket,
             stroke="#c2185b", stroke_width=2),
        rect(6, 318, 298, 12, 4, fill="#ffd1e0", stroke="#c2185b", stroke_width=1.5),
        *[circle(x, 356, 4, fill="#ffffff", opacity=0.7) for x in range(34, 290, 36)],
        *[circle(x + 18, 370, 2.5, fill="#ffffff", opacity=0.6) for x in range(34, 270, 36)],
        rect(26, 384, 14, 28, 4, fill=post, stroke="#8a5a2a", stroke_width=2),
        rect(270, 384, 14, 28, 4, fill=post, stroke="#8a5a2a", stroke_width=2),
        ellipse(33, 414, 10, 5, fill="#8a5a2a"), ellipse(277, 414, 10, 5, fill="#8a5a2a"),
    )
    return d


# -- reception ----------------------------------------------------------------------------------
def reception_bg():
    d = Doc(360, 704)
    wall = d.linear([(0, "#fff4d2"), (1, "#ffe2a8")])
    d.add(rect(0, 0, 360, 704, 0, fill=wall),
          wall_stripes(d, 0, 360, 0, 380, "#ffffff", 36, 0.3),
          rect(0, 372, 360, 8, 0, fill="#ffffff", opacity=0.85),
          rect(0, 380, 360, 324, 0, fill="#ffcf8a"),
          rect(0, 380, 360, 4, 0, fill="#e8a85a"),
          sky_window(d, 112, 122, 136, 92),
          # the clinic's sign beside the window, low enough that every screen shows it whole (the
          # top 112 rows show only on tall screens, and then only in part)
          paw_cross_sign(d, 300, 166, 0.9),
          # a little picture of a happy paw at the left, a clock at the right
          group(rect(-22, -26, 44, 52, 5, fill="#ffffff", stroke="#c9a26b", stroke_width=3),
                rect(-16, -20, 32, 40, 2, fill="#d6f0ff"),
                ui.paw(0, 2, 1.1, "#ff9aa9"), transform=tr(42, 270)),
          group(circle(0, 0, 22, fill="#ffffff", stroke="#7aa7d6", stroke_width=4),
                line(0, 0, 0, -14, stroke="#3b2a4a", stroke_width=2.5, stroke_linecap="round"),
                line(0, 0, 10, 4, stroke="#3b2a4a", stroke_width=2.5, stroke_linecap="round"),
                circle(0, 0, 2.5, fill="#ff5a6e"),
                *[circle(17 * math.sin(a * math.pi / 6), -17 * math.cos(a * math.pi / 6), 1.5, fill="#7aa7d6")
                  for a in range(12)],
                transform=tr(322, 300)))
    return d


def bush():
    d = Doc(360, 302)
    dark = d.linear([(0, "#4caf50"), (1, "#2e7d32")])
    mid = d.linear([(0, "#7ed957"), (1, "#43a047")])
    light = d.linear([(0, "#a5e86f"), (1, "#66bb6a")])
    d.add(rect(0, 60, 360, 242, 0, fill=dark))
    r = rng(3)
    back = [(x, 46 + 10 * next(r), 42 + 8 * next(r)) for x in range(-10, 380, 52)]
    front = [(x + 26, 62 + 12 * next(r), 38 + 8 * next(r)) for x in range(-10, 370, 52)]
    for x, y, rr in back:
        d.add(circle(x, y, rr, fill=mid, stroke="#2e7d32", stroke_width=2))
    for x, y, rr in front:
        d.add(circle(x, y + 14, rr, fill=light, stroke="#388e3c", stroke_width=2))
    d.add(rect(0, 110, 360, 192, 0, fill=dark))
    d.add(path("M0,110 " + " ".join(f"Q{x + 26},{96 if (x // 52) % 2 else 102} {x + 52},110" for x in range(0, 360, 52)) +
               " L360,302 L0,302 Z", fill=dark))
    # leaf marks and a few flowers to keep it friendly
    for _ in range(26):
        x, y = 8 + 344 * next(r), 20 + 270 * next(r)
        a = 360 * next(r)
        d.add(path("M0,-6 C4,-3 4,3 0,6 C-4,3 -4,-3 0,-6 Z", fill="#a5e86f", opacity=0.55, transform=tr(x, y, a)))
    for x, y, c in ((40, 30, "#ff8fb1"), (128, 22, "#fff176"), (236, 28, "#ff8fb1"), (318, 34, "#ffffff"),
                    (84, 250, "#fff176"), (280, 262, "#ff8fb1")):
        d.add(group(*[circle(4.5 * math.cos(a), 4.5 * math.sin(a), 3.6, fill=c)
                      for a in (0, 1.26, 2.51, 3.77, 5.03)], circle(0, 0, 2.6, fill="#ffb300"), transform=tr(x, y)))
    return d


# -- title --------------------------------------------------------------------------------------
def title_cat(d, cx, cy):
    """The title's mascot: a smiling ginger cat in a nurse's cap, sitting on the hill."""
    fur = d.radial([(0, "#ffd08a"), (1, "#ff9f3d")], 0.45, 0.35, 0.7)
    body_fill = d.linear([(0, "#ffbf66"), (1, "#ff9a2e")])
    ink = "#5a3210"
    out = [
        # tail
        path(f"M{cx + 40},{cy + 95} C{cx + 95},{cy + 100} {cx + 100},{cy + 40} {cx + 78},{cy + 22}", fill="none",
             stroke="#c86a12", stroke_width=18, stroke_linecap="round"),
        path(f"M{cx + 40},{cy + 95} C{cx + 95},{cy + 100} {cx + 100},{cy + 40} {cx + 78},{cy + 22}", fill="none",
             stroke="#ffac4a", stroke_width=13, stroke_linecap="round"),
        # body
        path(f"M{cx - 46},{cy + 110} C{cx - 56},{cy + 60} {cx - 40},{cy + 30} {cx},{cy + 28} "
             f"C{cx + 40},{cy + 30} {cx + 56},{cy + 60} {cx + 46},{cy + 110} Z", fill=body_fill, stroke=ink,
             stroke_width=2.5),
        ellipse(cx, cy + 78, 26, 30, fill="#fff3e0"),
        ellipse(cx - 22, cy + 108, 16, 10, fill="#ffbf66", stroke=ink, stroke_width=2.2),
        ellipse(cx + 22, cy + 108, 16, 10, fill="#ffbf66", stroke=ink, stroke_width=2.2),
        # ears
        path(f"M{cx - 52},{cy - 30} L{cx - 56},{cy - 88} L{cx - 14},{cy - 58} Z", fill="#ffac4a", stroke=ink,
             stroke_width=2.5, stroke_linejoin="round"),
        path(f"M{cx + 52},{cy - 30} L{cx + 56},{cy - 88} L{cx + 14},{cy - 58} Z", fill="#ffac4a", stroke=ink,
             stroke_width=2.5, stroke_linejoin="round"),
        path(f"M{cx - 46},{cy - 44} L{cx - 49},{cy - 76} L{cx - 25},{cy - 58} Z", fill="#ffb3c1"),
        path(f"M{cx + 46},{cy - 44} L{cx + 49},{cy - 76} L{cx + 25},{cy - 58} Z", fill="#ffb3c1"),
        # head
        ellipse(cx, cy - 18, 62, 52, fill=fur, stroke=ink, stroke_width=2.5),
        path(f"M{cx - 8},{cy - 68} l4,14 M{cx},{cy - 70} l0,15 M{cx + 8},{cy - 68} l-4,14", stroke="#e07a1a",
             stroke_width=3.5, stroke_linecap="round"),
        ellipse(cx, cy + 4, 30, 20, fill="#fff3e0"),
        # eyes
        ellipse(cx - 23, cy - 22, 11, 13, fill="#ffffff", stroke=ink, stroke_width=2),
        ellipse(cx + 23, cy - 22, 11, 13, fill="#ffffff", stroke=ink, stroke_width=2),
        circle(cx - 21, cy - 20, 7.5, fill="#3b7d2a"), circle(cx + 25, cy - 20, 7.5, fill="#3b7d2a"),
        circle(cx - 21, cy - 20, 4.2, fill="#1b1b1b"), circle(cx + 25, cy - 20, 4.2, fill="#1b1b1b"),
        circle(cx - 18.5, cy - 23.5, 2.4, fill="#ffffff"), circle(cx + 27.5, cy - 23.5, 2.4, fill="#ffffff"),
        ellipse(cx - 38, cy + 2, 9, 5.5, fill="#ff8a9a", opacity=0.6),
        ellipse(cx + 38, cy + 2, 9, 5.5, fill="#ff8a9a", opacity=0.6),
        # nose, smile, whiskers
        path(f"M{cx - 6},{cy - 4} L{cx + 6},{cy - 4} L{cx},{cy + 3} Z", fill="#ff6f8a", stroke=ink, stroke_width=1.5,
             stroke_linejoin="round"),
        path(f"M{cx},{cy + 3} L{cx},{cy + 8} M{cx - 12},{cy + 7} Q{cx - 6},{cy + 15} {cx},{cy + 8} "
             f"Q{cx + 6},{cy + 15} {cx + 12},{cy + 7}", fill="none", stroke=ink, stroke_width=2, stroke_linecap="round"),
        path(f"M{cx - 30},{cy + 2} L{cx - 60},{cy - 4} M{cx - 30},{cy + 8} L{cx - 60},{cy + 10} "
             f"M{cx + 30},{cy + 2} L{cx + 60},{cy - 4} M{cx + 30},{cy + 8} L{cx + 60},{cy + 10}", stroke=ink,
             stroke_width=1.6, stroke_linecap="round", opacity=0.7),
        # nurse's cap with a red cross
        path(f"M{cx - 30},{cy - 60} C{cx - 28},{cy - 84} {cx + 28},{cy - 84} {cx + 30},{cy - 60} "
             f"C{cx + 10},{cy - 66} {cx - 10},{cy - 66} {cx - 30},{cy - 60} Z", fill="#ffffff", stroke="#9fb8c8",
             stroke_width=2),
        rect(cx - 3.5, cy - 80, 7, 16, 1.5, fill="#ff3b4e"), rect(cx - 8, cy - 75.5, 16, 7, 1.5, fill="#ff3b4e"),
    ]
    return group(*out)


def title_bg():
    d = Doc(360, 716)
    sky = d.linear([(0, "#5cc4ff"), (0.6, "#bfeaff"), (1, "#e8f8ff")])
    hill1 = d.linear([(0, "#9be36b"), (1, "#5fbf3a")])
    hill2 = d.linear([(0, "#7ed957"), (1, "#3f9f2a")])
    d.add(rect(0, 0, 360, 716, 0, fill=sky),
          circle(300, 110, 60, fill="#fff59d", opacity=0.35),
          circle(300, 110, 40, fill="#fff176"),
          *[group(ellipse(0, 0, 36, 14, fill="#ffffff"), ellipse(-16, -8, 18, 13, fill="#ffffff"),
                  ellipse(12, -11, 20, 15, fill="#ffffff"), transform=tr(x, y, 0, s), opacity=0.95)
            for x, y, s in ((70, 92, 1.0), (230, 300, 0.75), (40, 330, 0.6))],
          path("M0,430 C80,395 170,402 240,420 C290,432 330,420 360,408 L360,716 L0,716 Z", fill=hill1),
          path("M0,470 C60,450 140,455 200,470 C260,485 320,470 360,455 L360,716 L0,716 Z", fill=hill2))
    # a little clinic on the far hill
    d.add(group(rect(0, 0, 52, 34, 3, fill="#ffffff", stroke="#b0bec5", stroke_width=1.5),
                path("M-6,2 L26,-20 L58,2 Z", fill="#ff7a59", stroke="#c6452c", stroke_width=1.5,
                     stroke_linejoin="round"),
                rect(20, 14, 12, 20, 2, fill="#64b5f6"),
                rect(22, -12, 8, 8, 1, fill="#ffffff"), rect(24.5, -14.5, 3, 13, 0.5, fill="#ff3b4e"),
                rect(19.5, -9.5, 13, 3, 0.5, fill="#ff3b4e"),
                rect(5, 8, 10, 10, 1.5, fill="#bbdefb"), rect(37, 8, 10, 10, 1.5, fill="#bbdefb"),
                transform=tr(36, 386, 0, 0.9)))
    # logo: rounded letters, thick white rim, warm gradient face
    face = d.linear([(0, "#ffd54f"), (0.5, "#ff9a2e"), (1, "#ff5a8a")])
    logo = "Mivoria"
    d.add(text(180, 196, logo, 62, "#7a2e52", stroke="#7a2e52", stroke_width=14, stroke_linejoin="round"),
          text(180, 192, logo, 62, "#ffffff", stroke="#ffffff", stroke_width=9, stroke_linejoin="round"),
          text(180, 192, logo, 62, face))
    d.add(group(rect(-70, -13, 140, 26, 13, fill="#ffffff", stroke="#ff9aa9", stroke_width=2),
                group(ui.paw(-56, 0, 0.55, "#ff9aa9"), ui.paw(56, 0, 0.55, "#ff9aa9")),
                text(0, 5.5, "Pet Doctor", 15, "#ff5a6e"), transform=tr(180, 226)))
    d.add(ellipse(180, 452, 70, 12, fill="#2e7d32", opacity=0.25),
          title_cat(d, 180, 340))
    r = rng(5)
    for _ in range(10):
        x, y = 10 + 340 * next(r), 480 + 30 * next(r)
        d.add(group(*[circle(3 * math.cos(a), 3 * math.sin(a), 2.4, fill="#ffffff") for a in (0, 1.26, 2.51, 3.77, 5.03)],
                    circle(0, 0, 1.8, fill="#ffca28"), transform=tr(x, y)))
    return d


def crosspromo_strip():
    d = Doc(360, 217)
    grass = d.linear([(0, "#8bd65a"), (1, "#3f9f2a")])
    soil = d.linear([(0, "#c98a4e"), (1, "#8a5a2a")])
    top = "M0,26 " + " ".join(f"Q{x + 15},{6 if (x // 30) % 2 else 14} {x + 30},22" for x in range(0, 360, 30))
    d.add(path(top + " L360,217 L0,217 Z", fill="#2e7d32"),
          path(top + " L360,217 L0,217 Z", fill=grass, transform="translate(0 4)"),
          rect(0, 150, 360, 67, 0, fill=soil),
          path("M0,150 " + " ".join(f"q10,-8 20,0" for _ in range(18)) + " L360,160 L0,160 Z", fill="#3f9f2a"))
    r = rng(9)
    for _ in range(14):
        x, y = 8 + 344 * next(r), 180 + 30 * next(r)
        d.add(ellipse(x, y, 4 + 3 * next(r), 2.5, fill="#a8683e", opacity=0.6))
    return d
