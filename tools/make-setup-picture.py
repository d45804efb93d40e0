#!/usr/bin/env python3
"""Draws the side picture of the Windows setup's finish page and writes it as
a 24-bit Windows bitmap (the size the setup's wizard pages show at 96 dpi,
164 x 314 px): the program's coin (drawn as tools/make-icon.py draws the
icon) on a band of the coin's greens.

Usage: tools/make-setup-picture.py shell/setup/side.bmp
"""
import importlib.util
import os
import struct
import sys

# The icon's drawing, from its script (a file name with a dash: loaded by path).
_spec = importlib.util.spec_from_file_location("make_icon", os.path.join(os.path.dirname(__file__), "make-icon.py"))
icon = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(icon)

WIDTH, HEIGHT = 164, 314
COIN = 112
COIN_TOP = 56
TOP = (236, 246, 240)
BOTTOM = (196, 228, 208)


def picture():
    coin = icon.render(COIN)
    left = (WIDTH - COIN) // 2
    rows = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        band = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
        row = []
        for x in range(WIDTH):
            r, g, b = band
            cy, cx = y - COIN_TOP, x - left
            if 0 <= cy < COIN and 0 <= cx < COIN:
                cr, cg, cb, ca = coin[cy][cx]
                k = ca / 255
                r, g, b = (round(c * k + d * (1 - k)) for c, d in zip((cr, cg, cb), (r, g, b)))
            row.append((r, g, b))
        rows.append(row)
    return rows


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = ((width * 3 + 3) // 4) * 4
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    return head + info + bytes(body)


def main():
    with open(sys.argv[1], "wb") as f:
        f.write(bmp(picture()))


if __name__ == "__main__":
    main()
