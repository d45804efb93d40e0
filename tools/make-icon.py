#!/usr/bin/env python3
"""Draws the program's icon and writes it as a Windows .ico file.

The mark: a green coin with a white rouble sign. Images of 16, 32, 48 and
64 px in 16 colours, true colour and true colour with alpha, and a 256 px
true colour with alpha image. Every true colour image, with alpha or
without, is stored PNG-compressed: Windows Vista and later read such images
at any size (Windows 7 is the oldest system the program runs on), and they
are a sixth of the bitmaps' size or less. A PNG image in an icon must be
32 bits a pixel with alpha, so the true colour image without alpha is
stored as its bitmap would show it: the same colours, fully opaque where
its mask lets the colour through and fully clear elsewhere. The directory
still lists it as 24 bits a pixel, which is what a display of that depth
picks. The 16-colour images stay bitmaps with their masks: they are small,
and a display of 16 colours is where a reader of bitmaps only may remain.

Usage: tools/make-icon.py shell/balance.ico [preview.png]
"""
import struct
import sys
import zlib

SUPERSAMPLE = 8
COIN_LIGHT = (64, 178, 110)
COIN_DARK = (24, 118, 66)
RIM = (14, 86, 46)
WHITE = (255, 255, 255)

# The standard 16-colour palette of Windows.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def in_glyph(x, y):
    """The rouble sign, in unit coordinates (y down)."""
    stem = 0.34 <= x <= 0.46 and 0.22 <= y <= 0.80
    cx, cy = 0.53, 0.38
    outer = (0.34 <= x <= cx and 0.22 <= y <= 0.54) or (x >= cx and (x - cx) ** 2 + (y - cy) ** 2 <= 0.16 ** 2)
    inner = (0.46 <= x <= cx and 0.32 <= y <= 0.44) or (x >= cx and (x - cx) ** 2 + (y - cy) ** 2 <= 0.06 ** 2)
    bar = 0.25 <= x <= 0.60 and 0.60 <= y <= 0.69
    return stem or (outer and not inner) or bar


def sample(x, y):
    """Colour and coverage of one point: (r, g, b, a) with a in 0..1."""
    d2 = (x - 0.5) ** 2 + (y - 0.5) ** 2
    if d2 > 0.47 ** 2:
        return (0, 0, 0, 0.0)
    if d2 > 0.43 ** 2:
        return RIM + (1.0,)
    if in_glyph(x, y):
        return WHITE + (1.0,)
    t = min(1.0, max(0.0, (x + y) / 2))
    return tuple(round(a + (b - a) * t) for a, b in zip(COIN_LIGHT, COIN_DARK)) + (1.0,)


def render(size):
    """Rows of (r, g, b, a) pixels, a in 0..255, antialiased by supersampling."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3]
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / (n * n))))
        rows.append(row)
    return rows


def and_mask(rows, threshold):
    stride = ((len(rows) + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < threshold:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def dib16(rows):
    """A 16-colour bitmap with its mask, in the standard palette."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    body = bytearray()
    for c in PALETTE16:
        body += bytes((c[2], c[1], c[0], 0))
    stride = ((size * 4 + 31) // 32) * 4
    for row in reversed(rows):
        nibbles = []
        for r, g, b, a in row:
            nibbles.append(min(range(16), key=lambda i: sum((p - q) ** 2 for p, q in zip(PALETTE16[i], (r, g, b)))))
        line = bytearray()
        for i in range(0, len(nibbles), 2):
            hi = nibbles[i]
            lo = nibbles[i + 1] if i + 1 < len(nibbles) else 0
            line.append((hi << 4) | lo)
        line += bytes(stride - len(line))
        body += line
    return header + bytes(body) + and_mask(rows, 128)


def opaque_or_clear(rows):
    """The true colour image without alpha as its bitmap and mask show it:
    the soft edge blended over white so that it reads on light task bars,
    and the half-covered pixels cut."""
    out = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            if a < 128:
                line.append((0, 0, 0, 0))
            else:
                line.append(tuple(round(c * a / 255 + 255 * (1 - a / 255)) for c in (r, g, b)) + (255,))
        out.append(line)
    return out


def png(rows):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    size = len(rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    images = []  # (size, colour count, bpp, data)
    for size in (16, 32, 48, 64):
        rows = render(size)
        images.append((size, 16, 4, dib16(rows)))
        images.append((size, 0, 24, png(opaque_or_clear(rows))))
        images.append((size, 0, 32, png(rows)))
    big = render(256)
    images.append((256, 0, 32, png(big)))

    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, colours, bpp, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for *_, data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as f:
            f.write(png(big))


if __name__ == "__main__":
    main()
