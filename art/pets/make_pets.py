#!/usr/bin/env python3
"""Draws the pets and their face parts and renders them into the resource folder.

    make_pets.py --res RES --work WORK [--preview DIR] [--rsvg rsvg-convert] [--stamp FILE] [--jobs N]
    make_pets.py --list      (the inventory: one "path width height" line per 1x file)

Every picture is written as an SVG into WORK and rendered by rsvg-convert into RES at its design size
and as its "-hd" twin at twice the pixels. A picture whose SVG did not change is not rendered again.
Masks are turned into true greyscale PNGs with a black frame after rendering.
"""
import argparse
import concurrent.futures as cf
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # the shared drawing kit

import catalogue as cat  # noqa: E402
import expressions as ex  # noqa: E402
import petdraw as pd  # noqa: E402
from petkit import canvas, to_grey  # noqa: E402

MASK_BORDER = 2  # black frame of a mask at 1x, in pixels


class Picture:
    def __init__(self, rel, w, h, make, mask=False):
        self.rel, self.w, self.h, self.make, self.mask = rel, w, h, make, mask

    @property
    def rel_hd(self):
        return self.rel[:-4] + "-hd.png"


def ear_mask(kind, side):
    (lx, ly), (rx, ry) = cat.EAR_POINTS[kind]
    x, y = (lx, ly) if side == "left" else (rx, ry)
    w, h = cat.EAR_MASK[kind]
    box = (x - w / 2, y - h / 2, w, h)
    look = cat.PETS[kind][0]
    s = pd.head(kind, look, pd.Paint("innerL" if side == "left" else "innerR"), box)
    s.body.insert(0, f'<rect x="{box[0] - 5}" y="{box[1] - 5}" width="{w + 10}" height="{h + 10}" fill="#000000"/>')
    return s


def inventory():
    pics = []
    add = pics.append
    for kind, n, look in cat.pets():
        k = cat.KIND_NUMBER[kind]
        folder = f"images/c_{kind}/"
        stem = f"{folder}c{k}{n}-"
        hw, hh = cat.HEAD[kind][:2]
        add(Picture(stem + "head.png", hw, hh,
                    lambda kind=kind, look=look: pd.head(kind, look, pd.Paint(), cat.box(cat.HEAD[kind]))))
        makers = {
            "body": lambda kind, look, b: pd.body(kind, look, b),
            "tail": lambda kind, look, b: pd.tail(kind, look, b),
            "paw-left": lambda kind, look, b: pd.paw(kind, look, "left", b),
            "paw-right": lambda kind, look, b: pd.paw(kind, look, "right", b),
            "eyebrow": lambda kind, look, b: pd.eyebrow(kind, look, b),
            "hi5-1": lambda kind, look, b: pd.hi5_arm(kind, look, b),
            "hi5-2": lambda kind, look, b: pd.hi5_paw(kind, look, b),
        }
        for part, maker in makers.items():
            w, h = cat.PARTS[part][:2]
            add(Picture(stem + part + ".png", w, h,
                        lambda kind=kind, look=look, part=part, maker=maker: maker(kind, look, cat.box(cat.PARTS[part]))))
        lid = cat.lid_colour(kind, look)
        lids = ("11", "21") if (kind, n) == ("cat", 2) else ("11", "12", "21", "22")
        for name in lids:
            # right-side lids are shown mirrored, so they are drawn as left lids too
            add(Picture(f"images/expressions/c{k}{n}-eyelid{name}.png", 46, 41,
                        lambda lid=lid, closed=name[0] == "2": ex.eyelid(lid, closed)))
    for kind in cat.KINDS:
        k = cat.KIND_NUMBER[kind]
        hw, hh = cat.HEAD[kind][:2]
        add(Picture(f"images/c_{kind}/c{k}-head-shadow.png", hw, hh,
                    lambda kind=kind: pd.head_shadow(kind, cat.box(cat.HEAD[kind]))))
        add(Picture(f"images/expressions/c{k}-eye.png", 37, 37, lambda kind=kind: ex.pupil(cat.IRIS[kind])))
        mw, mh = cat.EAR_MASK[kind]
        for side in ("left", "right"):
            add(Picture(f"images/c_{kind}/mask-{side}-ear-c{k}.png", mw, mh,
                        lambda kind=kind, side=side: ear_mask(kind, side), mask=True))
    add(Picture("images/expressions/eye-white.png", 46, 41, ex.eye_white))
    add(Picture("images/expressions/eye-red.png", 46, 41, ex.eye_red))
    add(Picture("images/expressions/eye-line.png", 46, 41, ex.eye_line))
    add(Picture("images/expressions/mask-eye.png", 48, 44, ex.eye_mask, mask=True))
    for i in range(1, 6):
        add(Picture(f"images/expressions/mouth{i}.png", 40, 31, lambda i=i: ex.mouth(i)))
    add(Picture("images/expressions/mask-mouth5.png", 40, 32, ex.mouth5_mask, mask=True))
    return pics


def render(rsvg, svg_file, out, w, h, mask, scale):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = out + ".tmp.png"
    subprocess.run([rsvg, "-w", str(w), "-h", str(h), svg_file, "-o", tmp], check=True)
    if mask:
        to_grey(tmp, MASK_BORDER * scale)
    os.replace(tmp, out)


def build(args):
    pics = inventory()
    jobs = []
    for p in pics:
        svg_text = p.make().svg()
        svg_file = os.path.join(args.work, p.rel[:-4] + ".svg")
        outs = [(os.path.join(args.res, p.rel), p.w, p.h, 1), (os.path.join(args.res, p.rel_hd), 2 * p.w, 2 * p.h, 2)]
        old = None
        if os.path.exists(svg_file):
            with open(svg_file, encoding="utf-8") as fh:
                old = fh.read()
        if old != svg_text:
            os.makedirs(os.path.dirname(svg_file), exist_ok=True)
            with open(svg_file, "w", encoding="utf-8") as fh:
                fh.write(svg_text)
        for out, w, h, scale in outs:
            if old != svg_text or not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(svg_file):
                jobs.append((svg_file, out, w, h, p.mask, scale))
    with cf.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(render, args.rsvg, *j) for j in jobs]
        for fu in futures:
            fu.result()
    print(f"pets: {len(pics)} pictures, {len(jobs)} files rendered")
    if args.preview:
        import preview
        preview.make(args.res, args.preview, args.work, args.rsvg)
    if args.stamp:
        with open(args.stamp, "w") as fh:
            fh.write("done\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--res")
    ap.add_argument("--work")
    ap.add_argument("--preview")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--stamp")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    if args.list:
        for p in inventory():
            print(p.rel, p.w, p.h)
        return
    if not args.res or not args.work:
        ap.error("--res and --work are needed")
    build(args)


if __name__ == "__main__":
    main()
