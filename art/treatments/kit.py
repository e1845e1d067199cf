"""Tiny SVG writing helpers for the treatment art.

A Doc is one drawing at its design size (user units = 1x pixels); rendering it at twice the size
gives the "-hd" twin. Gradients and filters get ids unique within their document.
"""
import math

OUT = "#3b2a4a"      # the soft dark outline shared by every tool
FONT = "Comfortaa, DejaVu Sans, sans-serif"


def f(v):
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append(f'{k.rstrip("_").replace("_", "-")}="{f(v)}"')
    return (" " + " ".join(out)) if out else ""


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs, self.body = [], []
        self.n = 0

    def uid(self, stem):
        self.n += 1
        return f"{stem}{self.n}"

    def add(self, *els):
        self.body.extend(e for e in els if e)
        return self

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        i = self.uid("l")
        u = ' gradientUnits="userSpaceOnUse"' if user else ""
        self.defs.append(f'<linearGradient id="{i}"{u} x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}">'
                         f'{stops_(stops)}</linearGradient>')
        return f"url(#{i})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        i = self.uid("r")
        u = ' gradientUnits="userSpaceOnUse"' if user else ""
        fxy = "" if fx is None else f' fx="{f(fx)}" fy="{f(fy)}"'
        self.defs.append(f'<radialGradient id="{i}"{u} cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{fxy}>'
                         f'{stops_(stops)}</radialGradient>')
        return f"url(#{i})"

    def blur(self, sd):
        i = self.uid("b")
        self.defs.append(f'<filter id="{i}" x="-50%" y="-50%" width="200%" height="200%">'
                         f'<feGaussianBlur stdDeviation="{f(sd)}"/></filter>')
        return f"url(#{i})"

    def clip(self, *shapes):
        i = self.uid("c")
        self.defs.append(f'<clipPath id="{i}">{"".join(shapes)}</clipPath>')
        return f"url(#{i})"

    def svg(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}"><defs>{"".join(self.defs)}</defs>'
                f'{"".join(self.body)}</svg>\n')


def stops_(stops):
    out = []
    for o, c in stops:
        if isinstance(c, tuple):
            out.append(f'<stop offset="{f(o)}" stop-color="{c[0]}" stop-opacity="{f(c[1])}"/>')
        else:
            out.append(f'<stop offset="{f(o)}" stop-color="{c}"/>')
    return "".join(out)


def circle(cx, cy, r, **kw):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{attrs(kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}"{attrs(kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    rr = f' rx="{f(r)}"' if r else ""
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{rr}{attrs(kw)}/>'


def path(d, **kw):
    return f'<path d="{d}"{attrs(kw)}/>'


def line(x1, y1, x2, y2, **kw):
    return f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}"{attrs(kw)}/>'


def poly(points, **kw):
    return f'<polygon points="{" ".join(f"{f(x)},{f(y)}" for x, y in points)}"{attrs(kw)}/>'


def text(x, y, s, size, fill, anchor="middle", weight="bold", **kw):
    return (f'<text x="{f(x)}" y="{f(y)}" font-size="{f(size)}" font-family="{FONT}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}"{attrs(kw)}>{s}</text>')


def g(*children, t=None, **kw):
    tt = f' transform="{t}"' if t else ""
    return f'<g{tt}{attrs(kw)}>{"".join(c for c in children if c)}</g>'


def tr(x=0, y=0, rot=0, sx=1, sy=None):
    sy = sx if sy is None else sy
    p = []
    if x or y:
        p.append(f"translate({f(x)} {f(y)})")
    if rot:
        p.append(f"rotate({f(rot)})")
    if sx != 1 or sy != 1:
        p.append(f"scale({f(sx)} {f(sy)})")
    return " ".join(p) or None


def smooth(points, closed=True):
    """Catmull-Rom curve through the points as cubic Beziers."""
    n = len(points)
    d = [f"M{f(points[0][0])},{f(points[0][1])}"]
    rng_ = range(n) if closed else range(n - 1)
    for i in rng_:
        p0 = points[i - 1] if (closed or i > 0) else points[0]
        p1, p2 = points[i], points[(i + 1) % n]
        p3 = points[(i + 2) % n] if (closed or i + 2 < n) else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}")
    return "".join(d) + ("Z" if closed else "")


def blob(cx, cy, rx, ry, n=12, wobble=0.08, phase=0.0, waves=3):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + phase
        k = 1 + wobble * math.sin(waves * a + phase * 2.3) + wobble * 0.5 * math.cos((waves + 2) * a)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return smooth(pts)


def star(cx, cy, ro, ri, n=5, rot=-90, round_=False):
    pts = []
    for i in range(n * 2):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + 180 * i / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if round_:
        return smooth(pts)
    return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts) + "Z"


def rng(seed):
    x = (seed * 2654435761 + 7) % 2**31
    while True:
        x = (1103515245 * x + 12345) % 2**31
        yield x / 2**31


def shine(x, y, rx, ry, rot=-30, op=0.6):
    return ellipse(x, y, rx, ry, fill="#ffffff", opacity=op, transform=f"rotate({f(rot)} {f(x)} {f(y)})")


def cross(cx, cy, s, fill="#ef3b4a", **kw):
    """A rounded medical cross of overall size s."""
    a = s / 2
    b = s / 6
    d = (f"M{f(cx - b)},{f(cy - a)} h{f(2 * b)} v{f(a - b)} h{f(a - b)} v{f(2 * b)} h{f(b - a)} v{f(a - b)} "
         f"h{f(-2 * b)} v{f(b - a)} h{f(b - a)} v{f(-2 * b)} h{f(a - b)} Z")
    return path(d, fill=fill, stroke_linejoin="round", **kw)


def heart(cx, cy, s, **kw):
    k = s / 34
    pts = ("M0,13 C-12,5 -17,-2 -17,-8 C-17,-14 -12,-17 -7.5,-17 C-4,-17 -1.5,-14.5 0,-12 "
           "C1.5,-14.5 4,-17 7.5,-17 C12,-17 17,-14 17,-8 C17,-2 12,5 0,13 Z")
    return g(path(pts, **kw), t=tr(cx, cy, 0, k))
