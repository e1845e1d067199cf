"""The inventory of the treatment art: every file, its size at 1x and whether it is a mask.

Drawing functions register themselves with @image / @mask; each returns a kit.Doc of the file's size.
"""

ITEMS = {}        # relative path -> (w, h, is_mask, function, args)
ORDER = []


def register(rel, w, h, fn, args=(), is_mask=False):
    if rel in ITEMS:
        raise ValueError(f"{rel} registered twice")
    ITEMS[rel] = (w, h, is_mask, fn, args)
    ORDER.append(rel)


def image(rel, w, h, *args):
    def deco(fn):
        register(rel, w, h, fn, args)
        return fn
    return deco


def mask(rel, w, h, *args):
    def deco(fn):
        register(rel, w, h, fn, args, is_mask=True)
        return fn
    return deco


def render(rel):
    w, h, _, fn, args = ITEMS[rel]
    doc = fn(*args)
    if (doc.w, doc.h) != (w, h):
        raise ValueError(f"{rel}: drawn at {doc.w}x{doc.h}, listed as {w}x{h}")
    return doc.svg()
