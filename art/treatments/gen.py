#!/usr/bin/env python3
"""Writes the SVG sources of the treatment art.

  gen.py list                      one line per file: "relative/path.png width height image|mask module"
  gen.py svg REL OUT.svg           the drawing of one file
  gen.py preview RESDIR OUT.svg    a labelled contact sheet of the rendered files on a checkerboard
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # the shared drawing kit

import registry  # noqa: E402
import interface, throat, fever, fall, ears, stomach  # noqa: E402,F401  (they register their files)


def write_if_changed(out, text):
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    if os.path.exists(out):
        with open(out, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    with open(out, "w", encoding="utf-8") as fh:
        fh.write(text)


def main(argv):
    if len(argv) >= 1 and argv[0] == "list":
        for rel in registry.ORDER:
            w, h, is_mask, fn, _ = registry.ITEMS[rel]
            print(f"{rel} {w} {h} {'mask' if is_mask else 'image'} {fn.__module__}")
        return 0
    if len(argv) == 3 and argv[0] == "svg":
        write_if_changed(argv[2], registry.render(argv[1]))
        return 0
    if len(argv) == 3 and argv[0] == "preview":
        import preview
        write_if_changed(argv[2], preview.sheet(argv[1]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
