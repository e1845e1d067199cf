"""Small helpers for writing the SVG drawings of the scene art.

Every drawing is a Doc: a canvas of the image's design size in user units, with its own <defs>
(gradients get ids unique within the document). Shapes are plain strings of SVG elements.
"""
import math


def fmt(v):
    """Numbers with at most two decimals, without trailing zeros (keeps the sources readable)."""
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append(f'{k.rstrip("_").replace("_", "-")}="{fmt(v)}"')
    return " ".join(out)


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, stem="g"):
        self._n += 1
        return f"{stem}{self._n}"

    def add(self, *elements):
        self.body.extend(e for e in elements if e)
        return self

    # -- paints ------------------------------------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.uid("lg")
        st = "".join(_stop(o, c) for o, c in stops)
        self.defs.append(f'<linearGradient id="{gid}" gradientUnits="{units}" '
                         f'{attrs(x1=x1, y1=y1, x2=x2, y2=y2)}>{st}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.uid("rg")
        st = "".join(_stop(o, c) for o, c in stops)
        self.defs.append(f'<radialGradient id="{gid}" gradientUnits="{units}" '
                         f'{attrs(cx=cx, cy=cy, r=r, fx=fx, fy=fy)}>{st}</radialGradient>')
        return f"url(#{gid})"

    def blur(self, sd):
        fid = self.uid("bl")
        self.defs.append(f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
                         f'<feGaussianBlur stdDeviation="{fmt(sd)}"/></filter>')
        return f"url(#{fid})"

    def clip(self, *shapes):
        cid = self.uid("cp")
        self.defs.append(f'<clipPath id="{cid}">{"".join(shapes)}</clipPath>')
        return f"url(#{cid})"

    def svg(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">'
                f'<defs>{"".join(self.defs)}</defs>{"".join(self.body)}</svg>\n')


def _stop(offset, colour):
    if isinstance(colour, tuple):
        c, a = colour
        return f'<stop offset="{fmt(offset)}" stop-color="{c}" stop-opacity="{fmt(a)}"/>'
    return f'<stop offset="{fmt(offset)}" stop-color="{colour}"/>'


# -- elements ---------------------------------------------------------------------------------
def circle(cx, cy, r, **kw):
    return f'<circle {attrs(cx=cx, cy=cy, r=r, **kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse {attrs(cx=cx, cy=cy, rx=rx, ry=ry, **kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    return f'<rect {attrs(x=x, y=y, width=w, height=h, rx=r or None, **kw)}/>'


def path(d, **kw):
    return f'<path d="{d}" {attrs(**kw)}/>'


def line(x1, y1, x2, y2, **kw):
    return f'<line {attrs(x1=x1, y1=y1, x2=x2, y2=y2, **kw)}/>'


def polygon(points, **kw):
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)
    return f'<polygon points="{pts}" {attrs(**kw)}/>'


def text(x, y, s, size, fill, weight="bold", family="Comfortaa, DejaVu Sans, sans-serif", anchor="middle", **kw):
    return (f'<text {attrs(x=x, y=y, font_size=size, fill=fill, font_weight=weight, text_anchor=anchor, **kw)} '
            f'font-family="{family}">{s}</text>')


def group(*children, transform=None, **kw):
    t = f' transform="{transform}"' if transform else ""
    a = attrs(**kw)
    return f'<g{t}{" " + a if a else ""}>{"".join(c for c in children if c)}</g>'


def tr(x=0, y=0, rot=0, sx=1, sy=None):
    sy = sx if sy is None else sy
    parts = []
    if x or y:
        parts.append(f"translate({fmt(x)} {fmt(y)})")
    if rot:
        parts.append(f"rotate({fmt(rot)})")
    if sx != 1 or sy != 1:
        parts.append(f"scale({fmt(sx)} {fmt(sy)})")
    return " ".join(parts) or None


# -- path builders ----------------------------------------------------------------------------
def smooth_closed(points):
    """A closed Catmull-Rom curve through the points, as cubic Beziers."""
    n = len(points)
    d = [f"M{fmt(points[0][0])},{fmt(points[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{fmt(c1[0])},{fmt(c1[1])} {fmt(c2[0])},{fmt(c2[1])} {fmt(p2[0])},{fmt(p2[1])}")
    return "".join(d) + "Z"


def blob(cx, cy, rx, ry, n=12, wobble=0.08, phase=0.0, waves=3):
    """A soft, slightly wobbly closed shape (germ bodies, bushes, goo)."""
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + phase
        k = 1 + wobble * math.sin(waves * a + phase * 2.3) + wobble * 0.5 * math.cos((waves + 2) * a)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return smooth_closed(pts)


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + "Z"


def rounded_star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return smooth_closed(pts)


def splat(cx, cy, r, n=9, seed=1):
    """A goo splash: a lumpy core with round lobes poking out."""
    pts = []
    rnd = _lcg(seed)
    for i in range(n * 2):
        a = 2 * math.pi * i / (n * 2)
        k = (0.95 + 0.25 * next(rnd)) if i % 2 == 0 else (0.55 + 0.15 * next(rnd))
        pts.append((cx + r * k * math.cos(a), cy + r * k * math.sin(a)))
    return smooth_closed(pts)


def _lcg(seed):
    x = seed * 2654435761 % 2**32
    while True:
        x = (1103515245 * x + 12345) % 2**31
        yield x / 2**31


def rng(seed):
    return _lcg(seed)
