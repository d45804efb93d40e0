#!/usr/bin/env python3
"""Writes the program's icon as PNG images at the sizes a Linux icon theme
uses, from the same drawing as the Windows icon (tools/make-icon.py).

Usage: tools/make-linux-icons.py linux/icons
"""
import os
import runpy
import sys

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    # The drawing's functions, without running its own main.
    drawing = runpy.run_path(os.path.join(here, "make-icon.py"))
    os.makedirs(sys.argv[1], exist_ok=True)
    for size in SIZES:
        with open(os.path.join(sys.argv[1], f"{size}.png"), "wb") as f:
            f.write(drawing["png"](drawing["render"](size)))


if __name__ == "__main__":
    main()
