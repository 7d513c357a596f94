#!/usr/bin/env python3
"""Draws the program's icon, resources/velt.ico: one 128x128 image, 32 bits per pixel.

The emblem is a white "V" over a violet-to-teal rounded square. The image is stored as a
bottom-up BGRA bitmap with its AND mask (the form every Windows version reads), and drawn with
4x4 supersampling so the edges are smooth. Standard library only; the output is byte-for-byte
reproducible.

Usage: resources/make-icon.py [output.ico]
"""
import math
import struct
import sys
from pathlib import Path

SIZE = 128
SAMPLES = 4
CORNER_RADIUS = 24
TOP_COLOUR = (0x6A, 0x3D, 0xE8)     # violet, RGB
BOTTOM_COLOUR = (0x12, 0xB5, 0xA6)  # teal, RGB
SHADOW_COLOUR = (0x10, 0x10, 0x28)
# The V as two strokes from the top corners to the bottom point, in pixel units.
V_STROKES = (((34.0, 30.0), (64.0, 100.0)), ((94.0, 30.0), (64.0, 100.0)))
V_HALF_WIDTH = 10.0
SHADOW_OFFSET = (2.5, 3.5)


def inside_rounded_square(x, y):
    """True when the point lies in the square 0..SIZE with rounded corners."""
    r = CORNER_RADIUS
    cx = min(max(x, r), SIZE - r)
    cy = min(max(y, r), SIZE - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= SIZE and 0 <= y <= SIZE


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_v(x, y):
    return any(distance_to_segment(x, y, a, b) <= V_HALF_WIDTH for a, b in V_STROKES)


def blend(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def pixel(x, y):
    """The colour (RGB, 0..255 floats) and coverage (0..1) of one pixel."""
    colour_sum = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES
            py = y + (sy + 0.5) / SAMPLES
            if not inside_rounded_square(px, py):
                continue
            covered += 1
            colour = blend(TOP_COLOUR, BOTTOM_COLOUR, py / SIZE)
            if inside_v(px - SHADOW_OFFSET[0], py - SHADOW_OFFSET[1]):
                colour = blend(colour, SHADOW_COLOUR, 0.45)
            if inside_v(px, py):
                colour = (255.0, 255.0, 255.0)
            for i in range(3):
                colour_sum[i] += colour[i]
    if covered == 0:
        return (0.0, 0.0, 0.0), 0.0
    return tuple(c / covered for c in colour_sum), covered / (SAMPLES * SAMPLES)


def icon_bytes():
    rows = []
    mask_rows = []
    mask_stride = ((SIZE + 31) // 32) * 4
    for y in range(SIZE):
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(SIZE):
            (r, g, b), coverage = pixel(x, y)
            alpha = round(coverage * 255)
            row += bytes((round(b), round(g), round(r), alpha))
            if alpha == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    # Bitmaps in icons run bottom-up.
    pixels = b"".join(reversed(rows))
    masks = b"".join(reversed(mask_rows))

    # BITMAPINFOHEADER: the height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(pixels) + len(masks), 0, 0, 0, 0)
    image = header + pixels + masks

    directory = struct.pack("<HHH", 0, 1, 1)
    # A width or height of 128 fits the byte; 0 would mean 256.
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("velt.ico")
    output.write_bytes(icon_bytes())
    print(f"make-icon: wrote {output}")


if __name__ == "__main__":
    main()
