"""Contact sheets of the pets, composed from the rendered layer files at their anchors, the way the
patient character stacks them: pets.png (the sixteen pets) and pets-faces.png (eyelids, mouths, red
eyes, the high five, the ear masks over the ears and the symptom spots over the fur).
"""
import base64
import os
import subprocess

import catalogue as cat

FONT = 'font-family="DejaVu Sans, sans-serif"'


class Sheet:
    def __init__(self, res, hd=False):
        self.res = res
        self.hd = hd
        self.defs = []
        self.body = []
        self._n = 0
        self._data = {}

    def uid(self):
        self._n += 1
        return f"m{self._n}"

    def href(self, rel):
        if rel not in self._data:
            name = rel[:-4] + "-hd.png" if self.hd else rel
            with open(os.path.join(self.res, name), "rb") as fh:
                self._data[rel] = "data:image/png;base64," + base64.b64encode(fh.read()).decode()
        return self._data[rel]

    def image(self, rel, x, y, w, h, transform=None, extra=""):
        t = f' transform="{transform}"' if transform else ""
        return (f'<image x="{x}" y="{y}" width="{w}" height="{h}" preserveAspectRatio="none" '
                f'xlink:href="{self.href(rel)}"{t} {extra}/>')

    def svg(self, w, h, background):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{w}" height="{h}" viewBox="0 0 {w} {h}"><defs>{"".join(self.defs)}</defs>'
                f'<rect width="{w}" height="{h}" fill="{background}"/>' + "".join(self.body) + "</svg>")


def part_image(sh, rel, part, ox, oy):
    w, h, px, py, ax, ay = part
    return sh.image(rel, ox + px - ax, oy + py - ay, w, h)


def eye(sh, kind, n, side, ox, oy, lids, red):
    k = cat.KIND_NUMBER[kind]
    m = 1 if side == "left" else -1
    ex, ey = ox + cat.EYES[0 if side == "left" else 1][0], oy + cat.EYES[0][1]
    mid = sh.uid()
    mirror = f"translate({ex} {ey}) scale({m} 1)"
    sh.defs.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="{ex - 40}" y="{ey - 40}" width="80" height="80">'
                   + sh.image("images/expressions/mask-eye.png", -24, -22, 48, 44,
                              f"translate({ex + 0.5 * m} {ey + 1}) scale({m} 1)") + "</mask>")
    inner = [sh.image("images/expressions/eye-white.png", -23, -20.5, 46, 41, mirror)]
    if red:
        inner.append(sh.image("images/expressions/eye-red.png", -23, -20.5, 46, 41, mirror))
    inner.append(sh.image(f"images/expressions/c{k}-eye.png", ex + 4 * m - 18.5, ey + 1 - 18.5, 37, 37))
    out = [f'<g mask="url(#{mid})">' + "".join(inner) + "</g>",
           sh.image("images/expressions/eye-line.png", -23, -20.5, 46, 41, mirror)]
    one_lid = (kind, n) == ("cat", 2)
    for state, number in (("half", "1"), ("closed", "2")):
        if state in lids:
            which = "1" if (side == "left" or one_lid) else "2"
            out.append(sh.image(f"images/expressions/c{k}{n}-eyelid{number}{which}.png", -23, -20.5, 46, 41, mirror))
    return out


def pet(sh, kind, n, ox, oy, lids=(), mouth=2, red=False, hi5=False, head_only=False, spots=False):
    k = cat.KIND_NUMBER[kind]
    folder = f"images/c_{kind}/"
    stem = f"{folder}c{k}{n}-"
    out = []
    if not head_only:
        if hi5:
            out.append(part_image(sh, stem + "hi5-1.png", cat.PARTS["hi5-1"], ox, oy))
        out.append(part_image(sh, f"{folder}c{k}-head-shadow.png", cat.HEAD[kind], ox, oy))
        out.append(part_image(sh, stem + "tail.png", cat.PARTS["tail"], ox, oy))
        if not hi5:
            out.append(part_image(sh, stem + "paw-left.png", cat.PARTS["paw-left"], ox, oy))
            if spots:
                out += spot_marks(ox, oy, "paw_left")
        out.append(part_image(sh, stem + "paw-right.png", cat.PARTS["paw-right"], ox, oy))
        if spots:
            out += spot_marks(ox, oy, "paw_right")
        out.append(part_image(sh, stem + "body.png", cat.PARTS["body"], ox, oy))
    out.append(part_image(sh, stem + "head.png", cat.HEAD[kind], ox, oy))
    out.append(part_image(sh, stem + "eyebrow.png", cat.PARTS["eyebrow"], ox, oy))
    out += eye(sh, kind, n, "left", ox, oy, lids, red)
    out += eye(sh, kind, n, "right", ox, oy, lids, red)
    out.append(sh.image(f"images/expressions/mouth{mouth}.png", ox - 20, oy - 50, 40, 31))
    if spots:
        out += spot_marks(ox, oy, "head")
    if hi5 and not head_only:
        out.append(part_image(sh, stem + "hi5-2.png", cat.PARTS["hi5-2"], ox, oy))
    if spots:
        out += spot_marks(ox, oy, None)
    return out


# Where the symptoms land: (x, y, group) with paw groups at (paw x, 0) of the character.
SPOTS = {
    "stick": [(-58, 17, "paw_left"), (-56, 50, "paw_left"), (54, 11, "paw_right"), (61, 43, "paw_right"), (16, 63, None),
              (-40, 2, "paw_left"), (-67, 43, "paw_left"), (48, 35, "paw_right"), (60, 60, "paw_right"), (-15, 24, None),
              (10, 20, None), (-45, 71, None), (40, 70, None), (-12, 75, None), (31, 83, None)],
    "caterpillar": [(-25, -119, "head"), (-62, 59, "paw_left"), (36, 1, "paw_right"), (28, 8, None), (-28, 52, None),
                    (-11, 90, None), (98, 104, None), (-106, 45, None)],
    "tick": [(39, -112, "head"), (-53, -32, "head"), (31, -19, "head"), (1, 32, None), (-39, 18, None), (-47, 104, None),
             (50, 115, None)],
    "rash": [(-44, -103, "head"), (10, -114, "head"), (-2, -89, "head"), (43, -100, "head"), (58, -46, "head"),
             (36, -36, "head"), (7, -17, "head"), (-20, -20, "head"), (-32, -39, "head"), (-59, -48, "head"),
             (11, 93, None), (-3, 14, None), (-20, 38, None)],
}
SPOT_COLOUR = {"stick": "#2e9b3e", "caterpillar": "#ff8a00", "tick": "#222222", "rash": "#e0203a"}
GROUP_X = {"paw_left": -13, "paw_right": 15, "head": 0, None: 0}


def spot_marks(ox, oy, grp):
    out = []
    for kind, spots in SPOTS.items():
        for x, y, g in spots:
            if g == grp:
                out.append(f'<circle cx="{ox + GROUP_X[g] + x}" cy="{oy + y}" r="4.5" fill="{SPOT_COLOUR[kind]}" '
                           f'stroke="#ffffff" stroke-width="1.2"/>')
    return out


def label(x, y, text, size=15):
    return f'<text x="{x}" y="{y}" {FONT} font-size="{size}" font-weight="bold" fill="#3b2620" text-anchor="middle">{text}</text>'


def ear_overlay(sh, kind, ox, oy):
    """The kind's ear masks as a green tint over the ears, with the germs' wander boxes dashed."""
    k = cat.KIND_NUMBER[kind]
    mw, mh = cat.EAR_MASK[kind]
    boxes = {"cat": ((0, 15, -30, 30, 0), (-15, 0, -30, 30, 0)), "dog": ((-10, 10, -10, 10, 0), (-10, 10, -10, 10, 0)),
             "monkey": ((5, 15, -20, 20, 0), (-15, -5, -20, 20, 0)),
             "rabbit": ((10, 30, -15, 15, 30), (-30, -10, -15, 15, -30))}[kind]
    out = []
    for (x, y), side, b in zip(cat.EAR_POINTS[kind], ("left", "right"), boxes):
        mid = sh.uid()
        ax, ay = ox + x, oy + y
        sh.defs.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="{ax - mw}" y="{ay - mh}" width="{2 * mw}" '
                       f'height="{2 * mh}">' + sh.image(f"images/c_{kind}/mask-{side}-ear-c{k}.png", ax - mw / 2,
                                                       ay - mh / 2, mw, mh) + "</mask>")
        out.append(f'<rect x="{ax - mw}" y="{ay - mh}" width="{2 * mw}" height="{2 * mh}" fill="#19d15a" '
                   f'opacity="0.6" mask="url(#{mid})"/>')
        out.append(f'<rect x="{ax - mw / 2}" y="{ay - mh / 2}" width="{mw}" height="{mh}" fill="none" stroke="#1b6dd1" '
                   f'stroke-width="1"/>')
        x0, x1, y0, y1, r = b
        out.append(f'<rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" fill="none" stroke="#000" '
                   f'stroke-dasharray="3 2" stroke-width="1" transform="translate({ax} {ay}) rotate({r})"/>')
        out.append(f'<circle cx="{ax}" cy="{ay}" r="2" fill="#1b6dd1"/>')
    return out


def mouth5_overlay(sh, ox, oy):
    mid = sh.uid()
    gx, gy = ox, oy - 50 + 17.5
    sh.defs.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="{gx - 40}" y="{gy - 40}" width="80" height="80">'
                   + sh.image("images/expressions/mask-mouth5.png", gx - 20, gy - 16, 40, 32) + "</mask>")
    return [f'<rect x="{gx - 40}" y="{gy - 40}" width="80" height="80" fill="#19d15a" opacity="0.45" mask="url(#{mid})"/>',
            f'<rect x="{gx - 15}" y="{gy + 7}" width="30" height="5" fill="none" stroke="#000" stroke-width="0.8"/>']


def render(rsvg, svg_text, work, out, zoom=1):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    svg_file = os.path.join(work, "preview-" + os.path.basename(out)[:-4] + ".svg")
    with open(svg_file, "w", encoding="utf-8") as fh:
        fh.write(svg_text)
    subprocess.run([rsvg, "-z", str(zoom), svg_file, "-o", out], check=True)


def make(res, out_dir, work, rsvg):
    sixteen(res, out_dir, work, rsvg, False)
    sixteen(res, out_dir, work, rsvg, True)
    faces(res, out_dir, work, rsvg)


def sixteen(res, out_dir, work, rsvg, hd):
    """The sixteen pets, one kind per row; the "-hd" sheet is drawn from the "-hd" files at 2x."""
    cw, ch = 270, 470
    sh = Sheet(res, hd)
    for r, kind in enumerate(cat.KINDS):
        for c in range(4):
            ox, oy = c * cw + 135, r * ch + 262
            sh.body.append(f'<rect x="{c * cw + 3}" y="{r * ch + 3}" width="{cw - 6}" height="{ch - 6}" rx="10" '
                           f'fill="#eef6f1" stroke="#cfe2d7"/>')
            sh.body += pet(sh, kind, c + 1, ox, oy)
            sh.body.append(label(ox, r * ch + ch - 14, f"{kind}_{c + 1}"))
    render(rsvg, sh.svg(4 * cw, 4 * ch, "#ffffff"), work, os.path.join(out_dir, "pets-hd.png" if hd else "pets.png"),
           2 if hd else 1)


def faces(res, out_dir, work, rsvg):
    """Eyelids, mouths, red eyes, the high five, the ear masks and the symptom spots."""
    sh = Sheet(res)
    y = 200
    states = [((), 2, False, "open, normal"), (("half",), 1, False, "half lids, sad"),
              (("closed",), 3, False, "closed, happy"), ((), 4, True, "red eyes, opened"),
              (("half", "closed"), 2, False, "blink over half")]
    for i, (lids, mouth, red, text) in enumerate(states):
        ox = 120 + i * 230
        sh.body += pet(sh, "cat", 1, ox, y, lids=lids, mouth=mouth, red=red, head_only=True)
        sh.body.append(label(ox, y + 30, "cat_1 " + text, 13))
    for i, (kind, n) in enumerate((("cat", 2), ("dog", 3), ("monkey", 1), ("rabbit", 2))):
        ox = 120 + i * 230
        yy = y + 270 + (60 if kind == "rabbit" else 0)
        sh.body += pet(sh, kind, n, ox, yy, lids=("half",) if i % 2 == 0 else ("closed",), mouth=5, head_only=True)
        sh.body += mouth5_overlay(sh, ox, yy)
        sh.body.append(label(ox, yy + 30, f"{kind}_{n} lids, throat", 13))
    y2 = y + 330 + 280
    for i, (kind, n) in enumerate((("cat", 1), ("dog", 2), ("monkey", 3), ("rabbit", 4))):
        ox = 150 + i * 280
        sh.body += pet(sh, kind, n, ox, y2, mouth=3, hi5=True)
        sh.body.append(label(ox, y2 + 200, f"{kind}_{n} high five", 13))
    y3 = y2 + 250 + 280
    for i, kind in enumerate(cat.KINDS):
        ox = 150 + i * 280
        sh.body += pet(sh, kind, 1, ox, y3, head_only=True)
        sh.body += ear_overlay(sh, kind, ox, y3)
        sh.body.append(label(ox, y3 + 30, f"{kind} ear masks", 13))
    y4 = y3 + 280 + 200
    for i, kind in enumerate(cat.KINDS):
        ox = 150 + i * 280
        sh.body += pet(sh, kind, 3, ox, y4, spots=True)
        sh.body.append(label(ox, y4 + 200, f"{kind}_3 symptom spots", 13))
    render(rsvg, sh.svg(1180, y4 + 220, "#eef6f1"), work, os.path.join(out_dir, "pets-faces.png"))
