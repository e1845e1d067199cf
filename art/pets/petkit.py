"""The pet art's drawing vocabulary on top of the shared kit (art/svgkit.py): inked outlines that all
run one way round, the pets' colours and a PNG reader/writer for the masks.

Everything here is standard library only. Drawings are made in "character coordinates": the pet's
neck is (0, 0), x grows to the right and y downwards, one unit is one design unit (one pixel at 1x).
A layer file is a window of that plane (its box), so layers drawn in the same plane join exactly
when the game puts them back at their anchors.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import svgkit  # noqa: E402
from svgkit import Doc, hexc, mix, rgb  # noqa: E402,F401

INK = "#3b2620"  # outline colour of every drawing: a warm dark brown reads softer than black


# -- numbers and colours ----------------------------------------------------------------------

f = svgkit.fmt


def shade(c, t):
    """Darker (t > 0) or lighter (t < 0) version of a colour."""
    return mix(c, "#2a1410", t) if t >= 0 else mix(c, "#ffffff", -t)


# -- geometry ---------------------------------------------------------------------------------

def rot(p, deg, about=(0, 0)):
    """Turn a point clockwise on the screen by deg degrees."""
    a = math.radians(deg)
    x, y = p[0] - about[0], p[1] - about[1]
    return (about[0] + x * math.cos(a) - y * math.sin(a), about[1] + x * math.sin(a) + y * math.cos(a))


def mirror(points, cx=0.0):
    return [(2 * cx - x, y) for x, y in points]


def clockwise(points):
    """The points of a closed outline in clockwise order on the screen. Every outline runs the same
    way round, so overlapping outlines add up (inside one path, in a clip or a mask) instead of
    cancelling each other out."""
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
    return list(points) if area >= 0 else list(reversed(points))


def smooth(points, closed=True, k=1.0):
    """Path through the points with Catmull-Rom curves (k < 1 gives tighter corners); a closed
    outline runs clockwise."""
    pts = clockwise(list(points)) if closed else list(points)
    return svgkit.smooth(pts, closed, k)


def poly(points, closed=True):
    if closed:
        points = clockwise(list(points))
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in points)
    return d + (" Z" if closed else "")


def ellipse_pts(cx, cy, rx, ry, n=12, turn=0.0):
    """Points round an ellipse (for smooth() when an ellipse has to be bent or merged)."""
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        p = (cx + rx * math.cos(a), cy + ry * math.sin(a))
        out.append(rot(p, turn, (cx, cy)) if turn else p)
    return out


# -- SVG documents ----------------------------------------------------------------------------

def canvas(box):
    """One drawing: the window (x0, y0, w, h) of the drawing plane."""
    x0, y0, w, h = box
    return Doc(w, h, origin=(x0, y0))


def shape(d):
    """A bare outline, for clips (clips take the union of separate outlines: overlapping
    outlines drawn the other way round would cancel out inside one path)."""
    return svgkit.path(d)


def path(d, fill="none", stroke=None, sw=None, extra=""):
    s = f'<path d="{d}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"'
    return s + (f" {extra}" if extra else "") + "/>"


def ell(cx, cy, rx, ry, fill="none", stroke=None, sw=None, extra=""):
    s = f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{f(sw)}"'
    return s + (f" {extra}" if extra else "") + "/>"


def group(els, extra=""):
    return f"<g {extra}>" + "".join(e for e in els if e) + "</g>"


def union(doc, shapes, outline=INK, sw=3.0):
    """Filled shapes drawn as one silhouette with a single outline round the whole.

    shapes: list of (d, fill). Every shape is first stroked at twice the outline width, then every
    shape is filled, so the strokes inside the silhouette are covered and only the outer half of
    the outer strokes stays.
    """
    out = [path(d, "none", outline, 2 * sw) for d, _ in shapes]
    out += [path(d, fill) for d, fill in shapes]
    return out


# -- PNG reading and greyscale writing ---------------------------------------------------------

def read_png(filename):
    """(width, height, channels, rows) of an 8-bit non-interlaced PNG; rows are bytearrays."""
    with open(filename, "rb") as fh:
        data = fh.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{filename}: not a PNG")
    pos, idat, hdr = 8, [], None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            hdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + n
    w, h, depth, ctype, _, _, interlace = hdr
    if depth != 8 or interlace:
        raise ValueError(f"{filename}: only 8-bit non-interlaced PNGs are read")
    ch = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(b"".join(idat))
    stride = w * ch
    rows, prev = [], bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - ch] if x >= ch else 0
            b = prev[x]
            c = prev[x - ch] if x >= ch else 0
            if ft == 1:
                line[x] = (line[x] + a) & 255
            elif ft == 2:
                line[x] = (line[x] + b) & 255
            elif ft == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                line[x] = (line[x] + pr) & 255
        rows.append(line)
        prev = line
    return w, h, ch, rows


def write_grey_png(filename, w, h, rows):
    """8-bit greyscale PNG (colour type 0) from rows of w grey bytes."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(filename, "wb") as fh:
        fh.write(png)


def to_grey(filename, border):
    """Rewrites a rendered mask as true greyscale, with a black frame of `border` pixels."""
    w, h, ch, rows = read_png(filename)
    out = []
    for y, r in enumerate(rows):
        line = bytearray(w)
        for x in range(w):
            px = r[x * ch:(x + 1) * ch]
            if ch >= 3:
                v = (px[0] * 299 + px[1] * 587 + px[2] * 114) // 1000
            else:
                v = px[0]
            if ch in (2, 4):
                v = v * px[-1] // 255
            if x < border or y < border or x >= w - border or y >= h - border:
                v = 0
            line[x] = v
        out.append(line)
    write_grey_png(filename, w, h, out)


def roundpoly(points, r):
    """Closed polygon with its corners rounded off by r (quadratic curves through the corners)."""
    n = len(points)
    rs = r if isinstance(r, (list, tuple)) else [r] * n
    if clockwise(list(points)) != list(points):
        points, rs = list(reversed(points)), list(reversed(rs))
    segs = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        d1 = math.dist(p0, p1)
        d2 = math.dist(p1, p2)
        t1 = min(rs[i], d1 / 2) / d1
        t2 = min(rs[i], d2 / 2) / d2
        a = (p1[0] + (p0[0] - p1[0]) * t1, p1[1] + (p0[1] - p1[1]) * t1)
        b = (p1[0] + (p2[0] - p1[0]) * t2, p1[1] + (p2[1] - p1[1]) * t2)
        segs.append((a, p1, b))
    d = f"M{f(segs[0][2][0])} {f(segs[0][2][1])}"
    for a, c, b in segs[1:] + segs[:1]:
        d += f" L{f(a[0])} {f(a[1])} Q{f(c[0])} {f(c[1])} {f(b[0])} {f(b[1])}"
    return d + " Z"
