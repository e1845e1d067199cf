"""The pets' layers: head with ears, head shadow, body, tail, paws, eyebrows and the high-five arm and
paw, for every kind, drawn in the character plane (neck at 0, 0) so the layers join at their anchors.

All four kinds keep the cat's body and the places of its features, each kind with a face of its own:
eyes at (+-36, -71), nose just above the mouth point (0, -50), forehead round (0, -120), shoulders at
the paw anchors and a body narrow enough at the top that the arms (and whatever gets stuck in their
fur) show beside it.
"""
import math

from catalogue import EAR_POINTS, lid_colour
from petkit import (INK, canvas, ell, f, group, mirror, path, poly, rgb, roundpoly, shade, shape, smooth,
                    union)

SW = 3.0  # silhouette outline width


class Paint:
    """Colours of a drawing, or, for an ear mask, white for the inner ear and black for the rest."""

    def __init__(self, target=None):
        self.target = target

    @property
    def mask(self):
        return self.target is not None

    def __call__(self, key, colour):
        if self.target is None:
            return colour
        return "#ffffff" if key == self.target else "#000000"


def sym(right):
    """Closed outline from its right half (top point first, chin point last, both on x = 0)."""
    return right + [(-x, y) for x, y in reversed(right[1:-1])]


def luma(c):
    r, g, b = rgb(c)
    return 0.299 * r + 0.587 * g + 0.114 * b


def brow_colour(look):
    base = look["dark"] if luma(look["fur"]) > 200 else look["fur"]
    return shade(base, 0.55) if luma(base) > 90 else shade(base, -0.45)


# -- tubes: tails and arms --------------------------------------------------------------------

def _catmull(points, steps=8):
    """Points along a Catmull-Rom curve through the given points."""
    out = []
    n = len(points)
    for i in range(n - 1):
        p0 = points[max(i - 1, 0)]
        p1, p2 = points[i], points[i + 1]
        p3 = points[min(i + 2, n - 1)]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                                    + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in (0, 1)))
    out.append(points[-1])
    return out


def tube(points, w0, w1, cap0=True, cap1=True):
    """Outline of a bent tube along the points, width w0 at the start and w1 at the end."""
    c = _catmull(points)
    n = len(c)
    left, right = [], []
    for i, p in enumerate(c):
        a = c[max(i - 1, 0)]
        b = c[min(i + 1, n - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        ln = math.hypot(dx, dy) or 1
        nx, ny = -dy / ln, dx / ln
        w = (w0 + (w1 - w0) * i / (n - 1)) / 2
        left.append((p[0] + nx * w, p[1] + ny * w))
        right.append((p[0] - nx * w, p[1] - ny * w))

    def cap(p, q, w, forward):
        dx, dy = q[0] - p[0], q[1] - p[1]
        ln = math.hypot(dx, dy) or 1
        ux, uy = dx / ln, dy / ln
        nx, ny = -uy, ux
        pts = []
        for k in range(1, 8):
            a = math.pi * k / 8
            s = 1 if forward else -1
            pts.append((p[0] + (nx * math.cos(a) + ux * math.sin(a)) * w * s,
                        p[1] + (ny * math.cos(a) + uy * math.sin(a)) * w * s))
        return pts

    outline = list(left)
    if cap1:
        outline += cap(c[-1], c[-2], -w1 / 2, True)
    outline += list(reversed(right))
    if cap0:
        outline += cap(c[0], c[1], w0 / 2, True)
    return poly(outline)


# -- heads ------------------------------------------------------------------------------------

SKULL = {
    "cat": sym([(0, -148), (38, -145), (63, -131), (77, -109), (83, -84), (85, -62), (88, -47), (81, -41),
                (85, -31), (72, -20), (52, -8), (26, -2), (0, 0)]),
    "dog": sym([(0, -150), (36, -147), (60, -135), (72, -114), (77, -86), (80, -58), (78, -34), (67, -15),
                (42, -3), (0, 1)]),
    "monkey": sym([(0, -154), (36, -150), (57, -134), (66, -108), (67, -84), (68, -60), (72, -38), (64, -17),
                   (38, -3), (0, 1)]),
    "rabbit": sym([(0, -148), (38, -145), (63, -131), (77, -109), (84, -82), (87, -56), (85, -33), (72, -16),
                   (44, -4), (0, 1)]),
}
SKULL_K = {"cat": 0.85, "dog": 1.0, "monkey": 1.0, "rabbit": 1.0}


def skull(kind):
    return smooth(SKULL[kind], k=SKULL_K[kind])


def ears(kind):
    """(outer left, outer right, inner left, inner right) outlines of the kind's ears."""
    if kind == "cat":
        return (roundpoly([(-80, -165), (-89, -92), (-24, -143)], [7, 12, 12]),
                roundpoly([(98, -153), (38, -137), (98.5, -81)], [7, 12, 12]),
                roundpoly([(-77, -154), (-84, -103), (-45, -133)], [5, 8, 8]),
                roundpoly([(94, -143), (53, -127), (96, -91)], [5, 8, 8]))
    if kind == "dog":
        # floppy flaps lying over the top of the head, their lighter inside turned to the front
        outer = DOG_FLAP
        inner = [(-26, -142), (-44, -150), (-64, -144), (-76, -126), (-80, -100), (-77, -78), (-71, -76),
                 (-68, -96), (-58, -112), (-42, -120), (-30, -128)]
        return (smooth(outer), smooth(mirror(outer)), smooth(inner), smooth(mirror(inner)))
    if kind == "monkey":
        return (smooth([(MONKEY_EAR[0] + 20.5 * math.cos(a), -70 + 20.5 * math.sin(a)) for a in _angles(14)]),
                smooth([(MONKEY_EAR[1] + 20.5 * math.cos(a), -69 + 20.5 * math.sin(a)) for a in _angles(14)]),
                smooth([(MONKEY_EAR[0] + 2 + 13.5 * math.cos(a), -70 + 13.5 * math.sin(a)) for a in _angles(12)]),
                smooth([(MONKEY_EAR[1] - 2 + 13.5 * math.cos(a), -69 + 13.5 * math.sin(a)) for a in _angles(12)]))
    # the openings reach down onto the head, where the germs of an infected ear crawl
    outer = [(-45, -126), (-56, -162), (-69, -206), (-83, -237), (-96, -236), (-101, -206), (-100, -160),
             (-98, -122), (-90, -98), (-68, -91), (-48, -102)]
    inner = [(-54, -126), (-65, -162), (-77, -203), (-87, -226), (-93, -214), (-94, -166), (-92, -126),
             (-85, -106), (-68, -98), (-54, -107)]
    return (smooth(outer), smooth(mirror(outer)), smooth(inner), smooth(mirror(inner)))


DOG_FLAP = [(-18, -146), (-40, -158), (-66, -154), (-82, -136), (-86, -108), (-85, -80), (-80, -58), (-72, -54),
            (-65, -68), (-61, -92), (-52, -108), (-34, -118), (-22, -128), (-16, -138)]
MONKEY_EAR = (-82.5, 83.5)


def _angles(n):
    return [2 * math.pi * i / n for i in range(n)]


def silhouette(kind, look=None):
    """Fur shapes of a head: (d, key) pairs, bottom first."""
    el, er, _, _ = ears(kind)
    shapes = [(el, "earL"), (er, "earR"), (skull(kind), "skull")]
    if kind == "monkey":
        tuft = (look or {}).get("extra")
        if tuft == "mop":
            pts = [(-46, -138), (-40, -158), (-24, -151), (-14, -164), (0, -154), (14, -164), (24, -151),
                   (40, -158), (46, -138), (0, -146)]
        else:
            pts = [(-14, -150), (-9, -163), (-1, -155), (7, -164), (14, -150), (0, -148)]
        shapes.append((smooth(pts, k=0.6), "tuft"))
    if kind == "dog":
        shapes = [shapes[2], shapes[0], shapes[1]]
    return shapes


def head(kind, look, P, box):
    s = canvas(box)
    fur, light, dark = look["fur"], look["light"], look["dark"]
    _, _, il, ir = ears(kind)
    shapes = silhouette(kind, look)
    ear_fur = dark if (kind == "dog" and look["pattern"] in ("beagle", "spots", "plain")) else fur
    if kind == "rabbit" and look["pattern"] == "dutch":
        ear_fur = dark
    tuft_fur = "#e9e9ef" if look.get("extra") == "crown" else fur

    def fill(key):
        return P(key, ear_fur if key in ("earL", "earR") else (tuft_fur if key == "tuft" else fur))

    ear_shapes = [(d, k) for d, k in shapes if k in ("earL", "earR")]
    if kind == "dog":
        base = [(d, k) for d, k in shapes if k == "skull"]
    elif kind == "monkey":
        # round ears behind the head: ears and their insides first, the head over them
        for d, k in ear_shapes:
            s.add(*union(s, [(d, fill(k))], P("ink", INK), SW))
        s.add(path(il, P("innerL", look["ear"]), P("innerL", shade(look["ear"], 0.25)), 1.6))
        s.add(path(ir, P("innerR", look["ear"]), P("innerR", shade(look["ear"], 0.25)), 1.6))
        base = [(d, k) for d, k in shapes if k not in ("earL", "earR")]
    else:
        base = shapes
    s.add(*union(s, [(d, fill(k)) for d, k in base], P("ink", INK), SW))
    if not P.mask:
        clip = s.clip(*(shape(d) for d, _ in base))
        s.add(group(head_markings(s, kind, look), f'clip-path="{clip}"'))
        # a soft roundness: darker towards the rim, flat round the eyes so the lids match the fur
        sh = s.radial([(0.0, ("#000000", 0)), (0.72, ("#000000", 0)), (1.0, ("#3b1d10", 0.22))], cx=0.5, cy=0.45, r=0.6)
        s.add(path(skull(kind), sh))
    if kind == "dog":
        for d, k in ear_shapes:
            s.add(*union(s, [(d, fill(k))], P("ink", INK), SW))
    if kind != "monkey":
        s.add(path(il, P("innerL", look["ear"])), path(ir, P("innerR", look["ear"])))
        if not P.mask:
            for d in (il, ir):
                s.add(path(d, "none", shade(look["ear"], 0.2), 1.4, 'stroke-opacity="0.6"'))
    s.add(*face(s, kind, look, P))
    return s


def head_markings(s, kind, look):
    """Coat markings on the head (already clipped to the head's fur)."""
    pat, dark, light = look["pattern"], look["dark"], look["light"]
    out = []
    if pat == "tabby":
        for x0, x1, y1 in ((0, 0, -126), (-15, -11, -128), (15, 11, -128)):
            out.append(path(f"M{x0} -152 Q{(x0 + x1) / 2 + (x0 / 8)} -140 {x1} {y1}", "none", dark, 5))
        for sx in (-1, 1):
            for y in (-74, -62):
                out.append(path(f"M{sx * 94} {y - 4} Q{sx * 80} {y - 2} {sx * 70} {y + 2}", "none", dark, 4.5))
    elif pat == "blaze":
        out.append(path(smooth([(0, -100), (7, -84), (10, -66), (26, -48), (30, -26), (0, -10), (-30, -26),
                                (-26, -48), (-10, -66), (-7, -84)]), light))
    elif pat == "tuxedo":
        out.append(path(smooth([(0, -98), (6, -84), (9, -64), (30, -52), (44, -30), (30, -8), (0, -2), (-30, -8),
                                (-44, -30), (-30, -52), (-9, -64), (-6, -84)]), light))
    elif pat == "calico":
        out.append(ell(-64, -140, 44, 36, look["patch"]))
        out.append(ell(72, -132, 34, 30, dark))
        out.append(ell(-86, -40, 14, 18, look["patch"]))
    elif pat == "beagle":
        out.append(path(smooth([(0, -148), (8, -128), (9, -90), (11, -66), (36, -50), (42, -26), (0, -4),
                                (-42, -26), (-36, -50), (-11, -66), (-9, -90), (-8, -128)]), light))
    elif pat == "spots":
        for x, y, r in ((-60, -120, 9), (-30, -138, 6), (52, -128, 7), (66, -100, 5), (-76, -52, 6),
                        (74, -44, 8), (12, -140, 4.5), (-50, -28, 4), (46, -24, 4.5)):
            out.append(ell(x, y, r, r * 0.9, dark))
    elif pat == "plain" and kind == "dog":
        out.append(path(smooth([(0, -98), (10, -70), (34, -52), (40, -26), (0, -4), (-40, -26), (-34, -52),
                                (-10, -70)]), light))
    elif pat == "patch":
        out.append(ell(58, -132, 40, 30, dark))
        out.append(path(smooth([(0, -96), (10, -70), (34, -52), (40, -26), (0, -4), (-40, -26), (-34, -52),
                                (-10, -70)]), light))
    elif pat == "wild":
        out.append(path(smooth([(0, -92), (10, -66), (32, -50), (38, -26), (0, -4), (-38, -26), (-32, -50),
                                (-10, -66)]), light))
    elif pat == "muzzle":
        out.append(path(smooth([(0, -112), (6, -86), (9, -64), (32, -50), (40, -26), (0, -4), (-40, -26),
                                (-32, -50), (-9, -64), (-6, -86)]), light))
    elif pat == "dutch":
        out += [path(d, dark) for d, _ in silhouette(kind, look)]
        out.append(path(smooth([(0, -150), (7, -120), (8, -80), (10, -62), (34, -48), (64, -30), (60, -6),
                                (0, 4), (-60, -6), (-64, -30), (-34, -48), (-10, -62), (-8, -80), (-7, -120)],
                               k=0.9), look["fur"]))
    if kind == "monkey" and look.get("extra") == "crown":
        out.append(ell(0, -146, 40, 14, "#e9e9ef"))
    return out


def face(s, kind, look, P):
    """Muzzle, nose, whiskers and cheeks (everything but the eyes and the mouth, which are layers)."""
    if P.mask:
        # nothing of the face reaches an ear, and nothing drawn over an ear may be forgotten
        return []
    light = look["light"]
    out = []
    if kind == "monkey":
        fd = smooth([(0, -100), (14, -106), (36, -106), (56, -96), (64, -76), (60, -58), (50, -48), (48, -30),
                     (36, -12), (0, -4), (-36, -12), (-48, -30), (-50, -48), (-60, -58), (-64, -76), (-56, -96),
                     (-36, -106), (-14, -106)])
        out.append(path(fd, light, INK, 2.0))
        out.append(ell(0, -30, 34, 19, shade(light, 0.05)))
        for sx in (-1, 1):
            out.append(ell(sx * 5, -55, 2.6, 3.4, shade(look["nose"], 0.1)))
        out.append(path("M-10 -61 Q0 -64 10 -61", "none", shade(light, 0.3), 1.6))
        for sx in (-1, 1):
            out.append(ell(sx * 50, -38, 9, 5.5, "#ff8fa3", extra='opacity="0.45"'))
        if look.get("extra") == "bow":
            out.append(bow(56, -140, look["bow"]))
        return out
    if kind == "dog":
        out.append(path(smooth([(0, -66), (22, -64), (36, -52), (38, -34), (26, -18), (0, -13), (-26, -18),
                                (-38, -34), (-36, -52), (-22, -64)]), light, shade(light, 0.25), 1.4))
        nose = smooth([(0, -66), (10, -65.5), (13.5, -60), (9, -53), (0, -49.5), (-9, -53), (-13.5, -60),
                       (-10, -65.5)])
        out.append(path(nose, look["nose"], INK, 1.6))
        out.append(ell(-4, -62, 4, 2, "#ffffff", extra='opacity="0.55"'))
        for sx in (-1, 1):
            for dx, dy in ((14, -40), (20, -35), (13, -32)):
                out.append(ell(sx * dx, dy, 1.3, 1.3, shade(light, 0.45)))
            out.append(ell(sx * 54, -36, 10, 6, "#ff8fa3", extra='opacity="0.4"'))
        return out
    if kind == "rabbit":
        return out + rabbit_face(look)
    # cats: whisker pads, a small triangular nose and long whiskers
    pads = [ell(-12, -39, 15, 11.5, light), ell(12, -39, 15, 11.5, light), ell(0, -28, 10, 8, light)]
    nose = roundpoly([(-8, -60.5), (8, -60.5), (0, -50.5)], 3.2)
    out += pads
    out.append(path(nose, look["nose"], INK, 1.5))
    out.append(ell(-2.5, -57.5, 2.4, 1.3, "#ffffff", extra='opacity="0.6"'))
    for sx in (-1, 1):
        for dx, dy in ((9, -42), (15, -38), (9, -35)):
            out.append(ell(sx * dx, dy, 1.1, 1.1, shade(light, 0.5)))
        for y0, x1, y1 in ((-44, 78, -52), (-39, 82, -39), (-34, 76, -26)):
            out.append(path(f"M{sx * 26} {y0} Q{sx * 52} {(y0 + y1) / 2 - 2} {sx * x1} {y1}", "none", INK, 1.3,
                            'opacity="0.75"'))
        out.append(ell(sx * 52, -36, 10, 6, "#ff8fa3", extra='opacity="0.45"'))
    return out


def rabbit_face(look):
    """A rabbit's muzzle: two round puffed cheeks meeting under a small rounded nose, a soft blaze
    up the forehead and a few short fine whiskers; no whisker dots, so it does not read as a cat
    (the mouth is the shared mouth layer)."""
    light = look["light"]
    out = [path(smooth([(0, -104), (9, -96), (11, -78), (9, -66), (0, -62), (-9, -66), (-11, -78), (-9, -96)]),
                light, extra='opacity="0.55"')]
    for sx in (-1, 1):
        out.append(ell(sx * 13, -40, 17, 14, light))
    out.append(ell(0, -47, 9, 7, light))
    # a rounded, slightly wide nose with a highlight
    nose = smooth([(0, -59), (6, -60), (8.5, -57.5), (5, -53.5), (0, -51.5), (-5, -53.5), (-8.5, -57.5), (-6, -60)],
                  k=0.9)
    out.append(path(nose, look["nose"], INK, 1.4))
    out.append(ell(-2, -57.5, 2, 1.1, "#ffffff", extra='opacity="0.65"'))
    for sx in (-1, 1):
        for y0, x1, y1 in ((-44, 58, -49), (-39, 60, -38)):
            out.append(path(f"M{sx * 29} {y0} Q{sx * 44} {(y0 + y1) / 2 - 1} {sx * x1} {y1}", "none", INK, 0.9,
                            'opacity="0.5"'))
        out.append(ell(sx * 50, -34, 10, 6.5, "#ff8fa3", extra='opacity="0.5"'))
    return out


def bow(x, y, c):
    wing = smooth([(0, 0), (-14, -10), (-18, 0), (-14, 10)], k=0.7)
    return group([path(wing, c, INK, 1.6), path(wing, c, INK, 1.6, 'transform="scale(-1 1)"'),
                  ell(0, 0, 4.5, 4.5, shade(c, 0.15), INK, 1.4)], f'transform="translate({x} {y}) rotate(18)"')


def head_shadow(kind, box):
    """The kind's head silhouette as a soft shadow (the same for the four pets of a kind)."""
    s = canvas(box)
    bl = s.blur(3.5, margin=0.3)
    shapes = "".join(path(d, "#2b1a12") for d, _ in silhouette(kind))
    s.add(group([shapes], f'opacity="0.3" filter="{bl}" transform="translate(0 4)"'))
    return s


# -- body -------------------------------------------------------------------------------------

BODY_CX = -2


def body_outline(kind):
    cx = BODY_CX
    half = [(0, -26), (28, -24), (39, -6), (44, 18), (50, 48), (58, 82), (64, 106), (60, 122), (42, 129), (0, 131)]
    if kind == "rabbit":
        half = [(0, -26), (30, -24), (41, -6), (47, 18), (54, 48), (62, 80), (66, 104), (62, 122), (42, 129), (0, 131)]
    if kind == "monkey":
        half = [(0, -26), (26, -24), (36, -6), (41, 18), (46, 48), (54, 82), (60, 106), (56, 122), (40, 129), (0, 131)]
    pts = sym(half)
    return smooth([(x + cx, y) for x, y in pts])


def body(kind, look, box):
    s = canvas(box)
    fur, light, dark = look["fur"], look["light"], look["dark"]
    cx = BODY_CX
    outline = body_outline(kind)
    s.add(*union(s, [(outline, fur)], INK, SW))
    clip = s.clip(shape(outline))
    marks = []
    pat = look["pattern"]
    belly_rx, belly_ry = (36, 48) if kind != "monkey" else (30, 44)
    if pat == "tabby":
        for sx in (-1, 1):
            for y, dy in ((30, 0), (58, 2), (86, 4)):
                marks.append(path(f"M{cx + sx * 62} {y} Q{cx + sx * 50} {y + 2} {cx + sx * 40} {y + 8 + dy}",
                                  "none", dark, 5))
    elif pat == "calico":
        marks += [ell(cx - 48, 40, 26, 32, look["patch"]), ell(cx + 52, 92, 24, 30, dark),
                  ell(cx + 40, 10, 16, 14, look["patch"])]
    elif pat == "spots":
        for x, y, r in ((-44, 20, 6), (46, 36, 7), (-54, 84, 7), (54, 100, 5), (-30, 112, 5), (28, 4, 4),
                        (40, 70, 5), (-48, 52, 4)):
            marks.append(ell(cx + x, y, r, r * 0.9, dark))
    elif pat == "beagle":
        marks += [ell(cx - 56, 60, 22, 40, dark), ell(cx + 56, 60, 22, 40, dark)]
    elif pat == "patch":
        marks.append(ell(cx + 50, 88, 24, 34, dark))
    elif pat == "dutch":
        marks.append(path(f"M{cx - 80} 86 Q{cx} 70 {cx + 80} 86 L{cx + 80} 140 L{cx - 80} 140 Z", dark))
    elif pat == "wild":
        marks += [ell(cx - 60, 70, 16, 40, dark), ell(cx + 60, 70, 16, 40, dark)]
    s.add(group(marks, f'clip-path="{clip}"'))
    # chest and belly
    if pat == "tuxedo" or pat == "dutch":
        s.add(path(smooth([(cx, -20), (cx + 26, -12), (cx + 38, 30), (cx + 40, 80), (cx + 30, 118), (cx, 126),
                           (cx - 30, 118), (cx - 40, 80), (cx - 38, 30), (cx - 26, -12)]), light))
    else:
        s.add(ell(cx, 70, belly_rx, belly_ry, light))
    if kind == "monkey":
        s.add(ell(cx, 70, belly_rx, belly_ry, "none", shade(light, 0.2), 1.3))
    sh = s.radial([(0.0, ("#000000", 0)), (0.7, ("#000000", 0)), (1.0, ("#3b1d10", 0.25))], cx=0.5, cy=0.4, r=0.62)
    s.add(path(outline, sh))
    # hind feet, sitting in front of the body
    foot_fill = light if (look.get("extra") == "socks" or kind in ("monkey", "rabbit") or pat in ("tuxedo",)) else fur
    rx = 26 if kind == "rabbit" else 22
    for sx in (-1, 1):
        fx = cx + sx * 38
        s.add(*union(s, [(smooth([(fx + rx * math.cos(a), 122 + 11.5 * math.sin(a)) for a in _angles(12)]),
                          foot_fill)], INK, 2.4))
        for dx in (-6, 6):
            s.add(path(f"M{fx + dx} 128 L{fx + dx} 133", "none", INK, 1.6))
    if look.get("extra") == "collar":
        s.add(collar(look["collar"]))
    return s


def collar(c):
    band = "M-46 -8 Q-2 14 42 -8 L42 2 Q-2 24 -46 2 Z"
    return group([path(band, c, INK, 2), path("M-44 -3 Q-2 18 40 -3", "none", shade(c, -0.35), 1.5),
                  ell(-2, 21, 7, 7, "#ffd54a", INK, 1.8), ell(-4, 19, 2, 2, "#ffffff", extra='opacity="0.8"')])


# -- tail -------------------------------------------------------------------------------------

def tail(kind, look, box):
    s = canvas(box)
    fur, light, dark = look["fur"], look["light"], look["dark"]
    pat = look["pattern"]
    if kind == "cat":
        pts = [(0, 94), (-2, 128), (-9, 152), (-24, 163), (-38, 160), (-44, 149)]
        d = tube(pts, 16, 11)
        s.add(*union(s, [(d, fur)], INK, SW))
        clip = s.clip(shape(d))
        marks = []
        if pat == "tabby":
            for p, q in (((-14, 146), (-2, 154)), ((-26, 154), (-22, 168)), ((-34, 150), (-44, 160))):
                marks.append(path(f"M{p[0]} {p[1]} L{q[0]} {q[1]}", "none", dark, 5))
            marks.append(ell(-45, 146, 8, 8, dark))
        elif pat in ("blaze", "tuxedo"):
            marks.append(ell(-45, 146, 9, 9, light))
        elif pat == "calico":
            marks.append(ell(-22, 162, 10, 9, look["patch"]))
            marks.append(ell(-45, 146, 8, 8, dark))
        s.add(group(marks, f'clip-path="{clip}"'))
    elif kind == "dog":
        pts = [(0, 94), (-12, 128), (-27, 150), (-41, 161)]
        d = tube(pts, 20, 11)
        s.add(*union(s, [(d, dark if pat == "patch" else fur)], INK, SW))
        if pat in ("beagle", "plain", "spots"):
            tip = light if pat != "spots" else dark
            s.add(group([ell(-40, 160, 9, 9, tip)], f'clip-path="{s.clip(shape(d))}"'))
    elif kind == "monkey":
        pts = [(0, 94), (-4, 130), (-12, 155), (-27, 166), (-42, 159), (-46, 145), (-38, 135), (-29, 140),
               (-31, 149), (-38, 150)]
        d = tube(pts, 10, 7)
        s.add(*union(s, [(d, fur)], INK, 2.4))
    else:
        stub = tube([(0, 94), (-16, 120), (-28, 140)], 14, 14)
        puff = smooth([(-34 + (16 + 1.8 * math.cos(5 * a)) * math.cos(a), 150 + (15 + 1.8 * math.cos(5 * a)) * math.sin(a))
                       for a in _angles(20)])
        tail_fur = light if look["pattern"] != "dutch" else look["fur"]
        s.add(*union(s, [(stub, fur), (puff, tail_fur)], INK, 2.6))
        s.add(ell(-38, 144, 6, 4, "#ffffff", extra='opacity="0.6"'))
    return s


# -- paws -------------------------------------------------------------------------------------

def paw_colour(kind, look):
    if kind == "monkey":
        return look["light"]
    if look.get("extra") == "socks" or look["pattern"] == "tuxedo":
        return look["light"]
    return look["fur"]


def arm_fur(kind, look):
    if look["pattern"] == "beagle":
        return look["fur"]
    return look["fur"]


def paw(kind, look, side, box):
    s = canvas(box)
    if side == "left":
        arm = [(-7, -9), (-13, -7), (-52, 6), (-70, 30), (-72, 49)]
        hand = (-72, 56, 16, 12.5)
        toes = (-78, -66)
    else:
        arm = [(15, -6), (52, 4), (68, 28), (69.5, 50)]
        hand = (69.5, 56.5, 15.5, 12.5)
        toes = (64, 75)
    w = 22 if kind == "monkey" else 28
    d = tube(arm, w + 2, w)
    hx, hy, rx, ry = hand
    hd = smooth([(hx + rx * math.cos(a), hy + ry * math.sin(a)) for a in _angles(12)])
    pc = paw_colour(kind, look)
    s.add(*union(s, [(d, arm_fur(kind, look)), (hd, pc)], INK, SW))
    if look["pattern"] == "tabby":
        clip = s.clip(shape(d))
        sx = -1 if side == "left" else 1
        s.add(group([path(f"M{hx + sx * -14} {y} L{hx + sx * 16} {y + 4}", "none", look["dark"], 4.5)
                     for y in (18, 32)], f'clip-path="{clip}"'))
    if pc != arm_fur(kind, look):
        s.add(path(hd, pc))
    for x in toes:
        s.add(path(f"M{x} {hy + 5} L{x} {hy + 11}", "none", INK, 1.6))
    return s


def hi5_arm(kind, look, box):
    s = canvas(box)
    w = 22 if kind == "monkey" else 26
    d = tube([(-28, 16), (-52, 10), (-80, -2)], w + 2, w)
    s.add(*union(s, [(d, arm_fur(kind, look))], INK, SW))
    return s


def hi5_paw(kind, look, box):
    s = canvas(box)
    pc = paw_colour(kind, look)
    fur = arm_fur(kind, look)
    cx, cy = -88, -18
    if kind == "monkey":
        wrist = tube([(-70, 10), (-84, -8)], 20, 20)
        palm = smooth([(cx + 22 * math.cos(a), cy + 4 + 20 * math.sin(a)) for a in _angles(12)])
        fingers = [tube([(cx + dx, cy - 6), (cx + dx * 1.25, cy - 34 + abs(dx) * 0.4)], 9.5, 9) for dx in (-15, -5, 5, 15)]
        thumb = tube([(cx + 14, cy + 8), (cx + 30, cy - 2)], 9.5, 9)
        s.add(*union(s, [(wrist, look["fur"])] + [(d, pc) for d in fingers + [thumb]] + [(palm, pc)], INK, 2.6))
        s.add(path(f"M{cx - 10} {cy + 2} Q{cx} {cy + 10} {cx + 10} {cy + 2}", "none", shade(pc, 0.3), 1.5))
        return s
    wrist = tube([(-70, 8), (-84, -10)], 26, 26)
    palm = smooth([(cx + 26 * math.cos(a), cy + 24 * math.sin(a)) for a in _angles(14)])
    s.add(*union(s, [(wrist, fur), (palm, pc)], INK, SW))
    pad = look["nose"] if kind in ("cat", "rabbit") else "#5a3a34"
    if kind == "dog":
        pad = shade(look["nose"], -0.25) if luma(look["nose"]) < 80 else look["nose"]
    pad = "#f59aac" if kind in ("cat", "rabbit") else pad
    s.add(path(smooth([(cx, cy - 6), (cx + 10, cy - 8), (cx + 14, cy + 2), (cx + 8, cy + 11), (cx, cy + 9),
                       (cx - 8, cy + 11), (cx - 14, cy + 2), (cx - 10, cy - 8)]), pad, INK, 1.4))
    for dx, dy, r in ((-18, -14, 5.2), (-7, -22, 5.6), (7, -22, 5.6), (18, -14, 5.2)):
        s.add(ell(cx + dx, cy + dy, r * 0.85, r, pad, INK, 1.3))
    return s


# -- eyebrows ---------------------------------------------------------------------------------

def eyebrow(kind, look, box):
    s = canvas(box)
    c = brow_colour(look)
    for sx in (-1, 1):
        pts = [(sx * 24, -102.5), (sx * 16.5, -107), (sx * 9, -106.5)]
        d = tube(pts, 4.2, 5.6)
        s.add(path(d, c, INK, 1.0))
    return s


def lid(look_kind, look):
    return lid_colour(look_kind, look)
