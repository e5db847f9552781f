#!/usr/bin/env python3
"""Writes content/Graphics/texture1.bmp: the game's own window-body texture.

A 128 x 128, 24-bit picture of dark olive stone grain. The game tiles only its top-left 100 x 100
pixels, so the pattern repeats every 100 pixels and the tiles meet without seams. Deterministic:
running it again gives the same file. Usage: scripts/make_texture1.py [output path]
"""
import math
import os
import struct
import sys

SIZE = 128
PERIOD = 100


def lattice(seed):
    # A fixed pseudo-random grid of values in [0, 1), from a small linear congruential generator.
    state = seed
    values = []
    for _ in range(PERIOD * PERIOD):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        values.append((state >> 8) / float(1 << 23))
    return values


def smooth_noise(values, x, y, cell):
    # Value noise on a grid of `cell` pixels, wrapping every PERIOD pixels.
    cells = PERIOD // cell
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return values[(j % cells) * PERIOD + (i % cells)]

    top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
    bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def pixel(layers, x, y):
    px, py = x % PERIOD, y % PERIOD
    grain = 0.0
    for weight, cell, values in layers:
        grain += weight * smooth_noise(values, px, py, cell)
    # Faint horizontal strata.
    grain += 0.08 * math.sin(2 * math.pi * (py / 25.0 + 0.3 * smooth_noise(layers[0][2], px, py, 50)))
    shade = 0.55 + 0.45 * grain
    base = (92, 88, 58)
    return tuple(max(0, min(255, int(c * shade))) for c in base)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'content',
                                                              'Graphics', 'texture1.bmp')
    layers = [(0.5, 50, lattice(7)), (0.3, 20, lattice(11)), (0.2, 5, lattice(13))]
    row_size = (SIZE * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(layers, x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        data += row
    header = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(out, 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    main()
