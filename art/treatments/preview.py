"""The contact sheet of the treatment art: every rendered file on a checkerboard with its name, then
a few pieces put together the way the scenes use them (gauge, claw, tweezers, masks)."""
import base64
import os

import registry
from svgkit import fmt

SHEET_W = 1500


def data_uri(path):
    with open(path, "rb") as fh:
        return "data:image/png;base64," + base64.b64encode(fh.read()).decode("ascii")


class Sheet:
    def __init__(self, res):
        self.res = res
        self.body = []
        self.cache = {}

    def uri(self, rel):
        if rel not in self.cache:
            p = os.path.join(self.res, rel)
            self.cache[rel] = data_uri(p) if os.path.exists(p) else None
        return self.cache[rel]

    def img(self, rel, x, y, w, h, transform=None, extra=""):
        u = self.uri(rel)
        if u is None:
            return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="#ff00ff"/>'
        t = f' transform="{transform}"' if transform else ""
        return (f'<image x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" href="{u}" '
                f'preserveAspectRatio="none"{t}{extra}/>')

    def label(self, x, y, s, size=10, colour="#222"):
        return (f'<text x="{fmt(x)}" y="{fmt(y)}" font-size="{size}" font-family="DejaVu Sans, sans-serif" '
                f'fill="{colour}" text-anchor="middle">{s}</text>')


def scale_for(w, h):
    if max(w, h) >= 300:
        return 0.42
    if max(w, h) <= 30:
        return 2.5
    if max(w, h) <= 70:
        return 1.6
    return 1.0


def sheet(res):
    s = Sheet(res)
    defs = ('<pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
            '<rect width="16" height="16" fill="#ffffff"/><rect width="8" height="8" fill="#d4d4d4"/>'
            '<rect x="8" y="8" width="8" height="8" fill="#d4d4d4"/></pattern>')
    x, y, row_h = 10, 40, 0
    s.body.append(s.label(SHEET_W / 2, 26, "Treatment art (1x files; small ones enlarged, backgrounds shrunk)", 18))
    folder = None
    folders = []
    for rel in registry.ORDER:
        if rel.rsplit("/", 1)[0] not in folders:
            folders.append(rel.rsplit("/", 1)[0])
    ordered = sorted(registry.ORDER, key=lambda r: folders.index(r.rsplit("/", 1)[0]))
    for rel in ordered:
        w, h, is_mask, _, _ = registry.ITEMS[rel]
        fold = rel.rsplit("/", 1)[0]
        if fold != folder:
            folder = fold
            x, y, row_h = 10, y + row_h + (30 if row_h else 0), 0
            s.body.append(f'<text x="10" y="{fmt(y)}" font-size="15" font-weight="bold" '
                          f'font-family="DejaVu Sans, sans-serif" fill="#5a2d82">{fold}/</text>')
            y += 10
        k = scale_for(w, h)
        cw, ch = w * k, h * k
        cell_w = max(cw, 86) + 10
        if x + cell_w > SHEET_W:
            x, y, row_h = 10, y + row_h, 0
        ix = x + (cell_w - 10 - cw) / 2
        s.body.append(f'<rect x="{fmt(ix)}" y="{fmt(y)}" width="{fmt(cw)}" height="{fmt(ch)}" fill="url(#chk)" '
                      f'stroke="#999" stroke-width="0.5"/>')
        s.body.append(s.img(rel, ix, y, cw, ch))
        s.body.append(s.label(x + (cell_w - 10) / 2, y + ch + 12, rel.rsplit("/", 1)[1].replace(".png", ""), 9.5))
        x += cell_w
        row_h = max(row_h, ch + 24)
    y += row_h + 30
    y = composites(s, y)
    total_h = y + 20
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SHEET_W}" height="{fmt(total_h)}" '
            f'viewBox="0 0 {SHEET_W} {fmt(total_h)}"><defs>{defs}{"".join(s.masks)}</defs>'
            f'<rect width="100%" height="100%" fill="#f4f0f8"/>{"".join(s.body)}</svg>\n')


def composites(s, y):
    s.masks = []
    s.body.append(f'<text x="10" y="{fmt(y)}" font-size="15" font-weight="bold" font-family="DejaVu Sans, sans-serif" '
                  f'fill="#5a2d82">put together as the scenes do</text>')
    y += 14
    x = 20

    def mask_def(mid, rel, mx, my, mw, mh):
        s.masks.append(f'<mask id="{mid}" maskUnits="userSpaceOnUse" x="-5000" y="-5000" width="10000" '
                       f'height="10000">{s.img(rel, mx, my, mw, mh)}</mask>')

    # the gauge at three readings: back, masked column, scale
    for i, col_y in enumerate((219, 60, 150)):
        ox, oy = x + 40 + i * 80, y + 150
        mid = f"m_gauge{i}"
        mask_def(mid, "images/fever/mask-thermometer11.png", ox + 1 - 24, oy - 2 - 138, 48, 276)
        s.body.append(s.img("images/fever/thermometer11.png", ox - 30.5, oy - 144, 61, 288))
        s.body.append(f'<g mask="url(#{mid})">' + s.img("images/fever/thermometer13.png", ox - 23, oy + col_y - 137,
                                                        46, 274) + '</g>')
        s.body.append(s.img("images/fever/thermometer12.png", ox - 30.5, oy - 144, 61, 288))
        s.body.append(s.label(ox, oy + 160, ["lowest", "high", "cooled"][i]))
    x += 270

    # the claw, open (+-25), wide (+-45) and closed on a candy
    pin = "images/stomach/"
    for i, (a, candy) in enumerate(((25, None), (45, None), (10, "candy1-1"), (-15, None))):
        ox, oy = x + 60 + i * 120, y + 20
        hook_y = 100 + (40 if i == 1 else 0)
        parts = [f'<line x1="{fmt(ox)}" y1="{fmt(oy)}" x2="{fmt(ox)}" y2="{fmt(oy + hook_y)}" stroke="rgb(251,176,64)" '
                 f'stroke-width="5"/>', s.img(pin + "hand1.png", ox - 11.5, oy - 11.5, 23, 23)]
        hx, hy = ox, oy + hook_y
        if candy:
            parts.append(s.img(pin + candy + ".png", hx - 36.5, hy + 35 - 22.5, 73, 45))
        for rel, ang in (("hand4.png", a), ("hand3.png", -a), ("hand2.png", 0)):
            parts.append(s.img(pin + rel, hx - 20, hy - 14, 41, 80, transform=f"rotate({a if rel == 'hand4.png' else (-a if rel == 'hand3.png' else 0)} {fmt(hx)} {fmt(hy)})"))
        s.body.append("".join(parts))
        s.body.append(s.label(ox, y + 250, ["open", "wide", "holding", "crush"][i]))
    x += 500

    # tweezers open and closed, as drawn and turned 120 degrees
    for i, (rot, closed) in enumerate(((0, False), (0, True), (120, False))):
        ox, oy = x + 40 + i * 110, y + 40 + (60 if rot else 0)
        back, front = (-5, 10) if closed else (0, 0)
        hx, hy = 31, 6
        inner = (s.img("images/fall/tweezers-back.png", -hx, -hy, 40, 85, transform=f"rotate({back})") +
                 s.img("images/fall/tweezers-front.png", -hx, -hy, 40, 85, transform=f"rotate({front})") +
                 '<circle cx="-13" cy="73" r="2" fill="#ff0000"/>')
        s.body.append(f'<g transform="translate({fmt(ox)} {fmt(oy)}) rotate({rot})">{inner}</g>')
        s.body.append(s.label(ox, y + 250, ["open", "closed", "turned"][i]))
    x += 360

    # magnifier turned 30 degrees with its lens mask at the working point (a red dot)
    ox, oy = x + 60, y + 120
    mask_def("m_mag", "images/throat/mask-magnifier.png", ox + 10 - 34, oy - 17.32 - 34, 68, 68)
    s.body.append(f'<rect x="{fmt(ox - 60)}" y="{fmt(oy - 90)}" width="120" height="180" fill="url(#chk)"/>')
    s.body.append(f'<g mask="url(#m_mag)"><rect x="{fmt(ox - 60)}" y="{fmt(oy - 90)}" width="120" height="180" '
                  f'fill="#ff9ab0"/></g>')
    s.body.append(f'<g transform="translate({fmt(ox)} {fmt(oy)}) rotate(30)">' +
                  s.img("images/throat/magnifier.png", -39.5, -60.5, 79, 121) + '</g>')
    s.body.append(f'<circle cx="{fmt(ox + 10)}" cy="{fmt(oy - 17.32)}" r="2" fill="#ff0000"/>')
    s.body.append(s.label(ox, y + 250, "magnifier + mask"))
    y += 280
    x = 20

    # the throat game, the ear hunt under its torch and the fever shelf with its bottles, at half size
    k = 0.5
    def scene(rel_items, ox, oy, caption, mask=None):
        out = [f'<rect x="{fmt(ox)}" y="{fmt(oy)}" width="{fmt(360 * k)}" height="{fmt(704 * k)}" fill="url(#chk)"/>']
        for rel, cx_, cy_, w, h, ay in rel_items:
            out.append(s.img(rel, ox + (180 + cx_ - w / 2) * k, oy + (352 + cy_ - h * ay) * k, w * k, h * k))
        body = "".join(out)
        if mask:
            s.masks.append(mask[0])
            body = (f'<rect x="{fmt(ox)}" y="{fmt(oy)}" width="{fmt(360 * k)}" height="{fmt(704 * k)}" fill="#000"/>'
                    f'<g mask="url(#{mask[1]})">{body}</g>')
        s.body.append(body)
        s.body.append(s.label(ox + 90, oy + 704 * k + 14, caption))

    T = "images/throat/"
    scene([(T + "throat-bg.png", 0, 0, 360, 704, 0.5), (T + "angina1.png", 0, 0, 360, 272, 0.5),
           (T + "angina2.png", 0, 0, 360, 272, 0.5), (T + "angina3.png", 0, 0, 360, 272, 0.5),
           (T + "uvula-tongue.png", 1, -17, 59, 73, 0.1), (T + "throat-uvula.png", 0, 0, 360, 272, 0.5),
           (T + "throat-tongue.png", 0, 352, 381, 296, 1)], x, y, "throat game")
    scene([(T + "throat-bg.png", 0, 0, 360, 704, 0.5), (T + "uvula-tongue.png", 1, -17, 59, 73, 0.1),
           (T + "throat-uvula.png", 0, 0, 360, 272, 0.5), (T + "throat-tongue.png", 0, 352, 381, 296, 1)],
          x + 200, y, "throat healed")
    E = "images/ears/"
    mx, my = x + 400 + (180 + 40) * k, y + (352 - 60) * k
    mdef = (f'<mask id="m_torch" maskUnits="userSpaceOnUse" x="-5000" y="-5000" width="10000" height="10000">'
            f'{s.img(E + "mask-ear-germ.png", mx - 92 * k, my - 92 * k, 184 * k, 184 * k)}</mask>', "m_torch")
    scene([(E + "bg-ears.png", 0, 0, 360, 704, 0.5)], x + 400, y, "ear hunt, torch", mask=mdef)
    scene([(E + "bg-ears.png", 0, 0, 360, 704, 0.5)], x + 600, y, "ear hunt bg")
    F = "images/fever/"
    shelf = [(F + "bg-syrup.png", 0, 0, 360, 704, 0.5)]
    for i, (bx, by) in enumerate(((-69, -122), (66, -122), (-69, 18), (66, 18), (-69, 158), (59, 158))):
        shelf.append((F + f"syrup{i + 1}.png", bx, by, 81 if i == 5 else 66, 117, 0.5))
    scene(shelf, x + 800, y, "syrup shelf")
    S = "images/stomach/"
    st = [(S + "bg-stomach.png", 0, 0, 360, 704, 0.5), (S + "hand1.png", 0, -170, 23, 23, 0.5)]
    spots = [(-130, 6), (8, 2), (119, 29), (52, 67), (-66, 49), (-119, 99)]
    for i, (cx_, cy_) in enumerate(spots):
        rel, w, h = ((S + f"candy1-{i % 4 + 1}.png", 73, 45) if i % 2 == 0 else (S + f"candy2-{i % 4 + 1}.png", 43, 54))
        st.append((rel, cx_, cy_, w, h, 0.5))
    scene(st, x + 1000, y, "claw game")
    y += 704 * k + 30
    return y
