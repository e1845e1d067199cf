"""The treatment art's own pieces on top of the shared drawing kit (art/svgkit.py): the tools'
outline colour, shines, the medical cross and the heart.
"""
import os
import sys

sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from svgkit import (FONT, USER, Doc, blob, circle, ellipse, fmt, group, line, path, polygon,  # noqa: E402,F401
                    rect, smooth, star, text, tr)
import svgkit  # noqa: E402

OUT = "#3b2a4a"      # the soft dark outline shared by every tool


def rng(seed):
    """The treatments' stream of numbers: their scattered details were placed with this one."""
    return svgkit.rng(seed, salt=7)


def shine(x, y, rx, ry, rot=-30, op=0.6):
    return ellipse(x, y, rx, ry, fill="#ffffff", opacity=op, transform=f"rotate({fmt(rot)} {fmt(x)} {fmt(y)})")


def cross(cx, cy, s, fill="#ef3b4a", **kw):
    """A rounded medical cross of overall size s."""
    a = s / 2
    b = s / 6
    d = (f"M{fmt(cx - b)},{fmt(cy - a)} h{fmt(2 * b)} v{fmt(a - b)} h{fmt(a - b)} v{fmt(2 * b)} h{fmt(b - a)} v{fmt(a - b)} "
         f"h{fmt(-2 * b)} v{fmt(b - a)} h{fmt(b - a)} v{fmt(-2 * b)} h{fmt(a - b)} Z")
    return path(d, fill=fill, stroke_linejoin="round", **kw)


def heart(cx, cy, s, **kw):
    k = s / 34
    pts = ("M0,13 C-12,5 -17,-2 -17,-8 C-17,-14 -12,-17 -7.5,-17 C-4,-17 -1.5,-14.5 0,-12 "
           "C1.5,-14.5 4,-17 7.5,-17 C12,-17 17,-14 17,-8 C17,-2 12,5 0,13 Z")
    return group(path(pts, **kw), transform=tr(cx, cy, 0, k))
