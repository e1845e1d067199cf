"""The drawing kit every part of the art writes its SVG with.

A Doc is one drawing: a canvas of the picture's design size in user units (one unit is one pixel
of the 1x file; rendering at twice the size gives the "-hd" twin), optionally a window of a larger
drawing plane (the pets are drawn about their neck), with its own <defs>: gradients, blurs and
clips get ids unique within the document. Shapes are plain strings of SVG elements, so drawings
compose by string joining.

Standard library only: Debian's python has no imaging library.
"""
import base64
import math
import os
import subprocess

USER = "userSpaceOnUse"  # gradient units for a gradient laid out in the drawing's own coordinates


# -- numbers and colours ----------------------------------------------------------------------

def fmt(v):
    """Numbers with at most two decimals, without trailing zeros (keeps the SVG readable)."""
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(t):
    return "#" + "".join(f"{max(0, min(255, round(v))):02x}" for v in t)


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    ra, rb = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def attrs(**kw):
    """Keyword arguments as SVG attributes, each with a leading space (stroke_width -> stroke-width;
    a trailing underscore escapes a Python word: class_). None leaves an attribute out."""
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append(f' {k.rstrip("_").replace("_", "-")}="{fmt(v)}"')
    return "".join(out)


# -- the canvas -------------------------------------------------------------------------------

class Doc:
    def __init__(self, w, h, origin=(0, 0)):
        self.w, self.h = w, h
        self.origin = origin
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, stem):
        self._n += 1
        return f"{stem}{self._n}"

    def add(self, *elements):
        self.body.extend(e for e in elements if e)
        return self

    # -- paints and effects, each a def of its own ------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units=None):
        """A linear gradient; stops are (offset, colour) or (offset, (colour, opacity)); the
        coordinates are fractions of the painted shape's box unless units is USER."""
        gid = self.uid("lg")
        self.defs.append(f'<linearGradient id="{gid}"{attrs(gradientUnits=units, x1=x1, y1=y1, x2=x2, y2=y2)}>'
                         f'{_stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
        gid = self.uid("rg")
        self.defs.append(f'<radialGradient id="{gid}"{attrs(gradientUnits=units, cx=cx, cy=cy, r=r, fx=fx, fy=fy)}>'
                         f'{_stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def blur(self, sd, margin=0.5):
        """A Gaussian blur whose filter region reaches `margin` of the shape's box beyond each side
        (what lies outside the region is cut, so a wide blur needs a wide margin)."""
        fid = self.uid("bl")
        m = round(margin * 100)
        self.defs.append(f'<filter id="{fid}" x="-{m}%" y="-{m}%" width="{100 + 2 * m}%" height="{100 + 2 * m}%">'
                         f'<feGaussianBlur stdDeviation="{fmt(sd)}"/></filter>')
        return f"url(#{fid})"

    def clip(self, *shapes):
        """Clip to the union of the shapes (elements, kept separate: overlapping outlines drawn the
        other way round would cancel out inside one path)."""
        cid = self.uid("cp")
        self.defs.append(f'<clipPath id="{cid}">{"".join(shapes)}</clipPath>')
        return f"url(#{cid})"

    def svg(self):
        x0, y0 = self.origin
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(self.w)}" height="{fmt(self.h)}" '
                f'viewBox="{fmt(x0)} {fmt(y0)} {fmt(self.w)} {fmt(self.h)}">'
                f'<defs>{"".join(self.defs)}</defs>{"".join(self.body)}</svg>\n')


def _stops(stops):
    out = []
    for o, c in stops:
        if isinstance(c, tuple):
            out.append(f'<stop offset="{fmt(o)}" stop-color="{c[0]}" stop-opacity="{fmt(c[1])}"/>')
        else:
            out.append(f'<stop offset="{fmt(o)}" stop-color="{c}"/>')
    return "".join(out)


# -- elements ---------------------------------------------------------------------------------

def circle(cx, cy, r, **kw):
    return f'<circle{attrs(cx=cx, cy=cy, r=r, **kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse{attrs(cx=cx, cy=cy, rx=rx, ry=ry, **kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    return f'<rect{attrs(x=x, y=y, width=w, height=h, rx=r or None, **kw)}/>'


def path(d, **kw):
    return f'<path d="{d}"{attrs(**kw)}/>'


def line(x1, y1, x2, y2, **kw):
    return f'<line{attrs(x1=x1, y1=y1, x2=x2, y2=y2, **kw)}/>'


def polygon(points, **kw):
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)
    return f'<polygon points="{pts}"{attrs(**kw)}/>'


FONT = "Comfortaa, DejaVu Sans, sans-serif"  # the game's rounded face, with a fallback that is always there


def text(x, y, s, size, fill, weight="bold", family=FONT, anchor="middle", **kw):
    return (f'<text{attrs(x=x, y=y, font_size=size, fill=fill, font_weight=weight, text_anchor=anchor, **kw)} '
            f'font-family="{family}">{s}</text>')


def group(*children, transform=None, **kw):
    return f'<g{attrs(transform=transform, **kw)}>{"".join(c for c in children if c)}</g>'


def tr(x=0, y=0, rot=0, sx=1, sy=None):
    """A transform: translate, then rotate (degrees), then scale; None when it does nothing."""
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

def smooth(points, closed=True, k=1.0):
    """A Catmull-Rom curve through the points as cubic Beziers (k < 1 gives tighter corners)."""
    n = len(points)
    if n < 2:
        return ""
    d = [f"M{fmt(points[0][0])},{fmt(points[0][1])}"]
    for i in range(n if closed else n - 1):
        p0 = points[i - 1] if (closed or i > 0) else points[0]
        p1, p2 = points[i], points[(i + 1) % n]
        p3 = points[(i + 2) % n] if (closed or i + 2 < n) else points[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * k / 6, p1[1] + (p2[1] - p0[1]) * k / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * k / 6, p2[1] - (p3[1] - p1[1]) * k / 6)
        d.append(f"C{fmt(c1[0])},{fmt(c1[1])} {fmt(c2[0])},{fmt(c2[1])} {fmt(p2[0])},{fmt(p2[1])}")
    return "".join(d) + ("Z" if closed else "")


def blob(cx, cy, rx, ry, n=12, wobble=0.08, phase=0.0, waves=3):
    """A soft, slightly wobbly closed shape (germ bodies, bushes, goo)."""
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + phase
        k = 1 + wobble * math.sin(waves * a + phase * 2.3) + wobble * 0.5 * math.cos((waves + 2) * a)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    return smooth(pts)


def star(cx, cy, r_out, r_in, points=5, rot=-90, round_=False):
    """A star of `points` tips (r_out) and notches (r_in), the first tip at angle rot; round_ gives
    a soft star through the same points."""
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if round_:
        return smooth(pts)
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + "Z"


def splat(cx, cy, r, n=9, seed=1):
    """A goo splash: a lumpy core with round lobes poking out."""
    pts = []
    rnd = rng(seed)
    for i in range(n * 2):
        a = 2 * math.pi * i / (n * 2)
        k = (0.95 + 0.25 * next(rnd)) if i % 2 == 0 else (0.55 + 0.15 * next(rnd))
        pts.append((cx + r * k * math.cos(a), cy + r * k * math.sin(a)))
    return smooth(pts)


def rng(seed, salt=0):
    """A small repeatable stream of numbers in [0, 1) (the art must not change between builds);
    salt picks another stream for the same seeds."""
    x = (seed * 2654435761 + salt) % 2**31
    while True:
        x = (1103515245 * x + 12345) % 2**31
        yield x / 2**31


# -- rendering --------------------------------------------------------------------------------

def hd_name(rel):
    """The "-hd" twin's name of a picture: drawn at twice the size for dense screens."""
    stem, ext = os.path.splitext(rel)
    return f"{stem}-hd{ext}"


def render(rel, w, h, doc, res, svg_dir):
    """Writes the drawing's SVG under svg_dir and renders it to res/rel (w x h) and its "-hd" twin
    with rsvg-convert (the RSVG_CONVERT environment variable names it, as the build sets it)."""
    svg_path = os.path.join(svg_dir, os.path.splitext(rel)[0] + ".svg")
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    with open(svg_path, "w") as out:
        out.write(doc.svg())
    rsvg = os.environ.get("RSVG_CONVERT", "rsvg-convert")
    for name, k in ((rel, 1), (hd_name(rel), 2)):
        dst = os.path.join(res, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        subprocess.run([rsvg, "-w", str(w * k), "-h", str(h * k), "-f", "png", "-o", dst, svg_path], check=True)


def render_sheet(out, svg_text):
    """Renders a contact sheet's SVG text to the PNG out at its own size (the art previews)."""
    svg = out[:-4] + ".svg"
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(svg, "w") as fh:
        fh.write(svg_text)
    rsvg = os.environ.get("RSVG_CONVERT", "rsvg-convert")
    subprocess.run([rsvg, "-f", "png", "-o", out, svg], check=True)
    os.remove(svg)


def data_uri(fn):
    """A PNG inlined for an <image>: rsvg-convert reads no files outside the drawing's own folder,
    so a contact sheet embeds the pictures it shows."""
    with open(fn, "rb") as fh:
        return "data:image/png;base64," + base64.b64encode(fh.read()).decode()
