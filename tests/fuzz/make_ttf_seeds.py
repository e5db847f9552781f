#!/usr/bin/env python3
"""Writes tiny TrueType fonts of our own: the seed corpus of ttf_fuzz and the test fixtures.

mini.ttf maps the space (empty), "A" (a triangle) and "B" (a square) through a format-4 cmap;
mini-long-loca.ttf is the same font with a long loca table; huge-glyph.ttf (a test fixture only)
has an "A" thousands of pixels wide at small sizes. Run from anywhere:
    python3 tests/fuzz/make_ttf_seeds.py
"""
import os
import struct

UPEM = 1000


def simple_glyph(points):
    """One closed contour of on-curve points, 16-bit coordinate deltas."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack('>hhhhh', 1, min(xs), min(ys), max(xs), max(ys))
    data += struct.pack('>H', len(points) - 1)  # end point of the contour
    data += struct.pack('>H', 0)  # no instructions
    data += bytes([0x01] * len(points))  # on curve, long coordinates
    x = y = 0
    dx = b''
    dy = b''
    for px, py in points:
        dx += struct.pack('>h', px - x)
        dy += struct.pack('>h', py - y)
        x, y = px, py
    data += dx + dy
    if len(data) % 2:
        data += b'\0'
    return data


def cmap_format4(segments):
    """segments: (first code, last code, first glyph); the 0xFFFF end segment is added."""
    segments = list(segments) + [(0xFFFF, 0xFFFF, 0)]
    n = len(segments)
    search = 2 * (1 << (n.bit_length() - 1))
    selector = (n.bit_length() - 1)
    ends = b''.join(struct.pack('>H', s[1]) for s in segments)
    starts = b''.join(struct.pack('>H', s[0]) for s in segments)
    deltas = b''.join(struct.pack('>H', (s[2] - s[0]) & 0xFFFF if s[0] != 0xFFFF else 1) for s in segments)
    ranges = b''.join(struct.pack('>H', 0) for _ in segments)
    body = ends + struct.pack('>H', 0) + starts + deltas + ranges
    length = 14 + len(body)
    sub = struct.pack('>HHHHHHH', 4, length, 0, 2 * n, search, selector, 2 * n - search) + body
    return struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub


def checksum(data):
    data += b'\0' * ((4 - len(data) % 4) % 4)
    return sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xFFFFFFFF


def font(long_loca, huge=False):
    upem = 16 if huge else UPEM
    glyphs = [
        b'',  # .notdef
        b'',  # space
        simple_glyph([(0, 0), (1200, 2400), (2400, 0)] if huge else [(100, 0), (500, 700), (900, 0)]),  # A
        simple_glyph([(100, 0), (100, 700), (800, 700), (800, 0)]),  # B
    ]
    advances = [500, 300, 1000, 900]
    glyf = b''.join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    if long_loca:
        loca = b''.join(struct.pack('>I', o) for o in offsets)
    else:
        loca = b''.join(struct.pack('>H', o // 2) for o in offsets)
    n = len(glyphs)
    tables = {
        b'head': struct.pack('>IIIIHHqqhhhhHHhhh', 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, upem, 0, 0,
                             0, 0, 900, 700, 0, 8, 2, 1 if long_loca else 0, 0),
        b'hhea': struct.pack('>IhhhHhhhhhhhhhhhH', 0x00010000, 800, -200, 0, 1000, 0, 0, 900, 1, 0, 0, 0, 0, 0,
                             0, 0, n),
        b'maxp': struct.pack('>IHHHHHHHHHHHHHH', 0x00010000, n, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b'hmtx': b''.join(struct.pack('>Hh', a, 100 if i >= 2 else 0) for i, a in enumerate(advances)),
        b'cmap': cmap_format4([(0x20, 0x20, 1), (0x41, 0x42, 2)]),
        b'loca': loca,
        b'glyf': glyf,
    }
    tags = sorted(tables)
    count = len(tags)
    search = 16 * (1 << (count.bit_length() - 1))
    out = struct.pack('>IHHHH', 0x00010000, count, search, count.bit_length() - 1, count * 16 - search)
    offset = 12 + 16 * count
    body = b''
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack('>III', checksum(data), offset + len(body), len(data))
        body += data + b'\0' * ((4 - len(data) % 4) % 4)
    return out + body


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    seeds = os.path.join(here, 'corpus', 'ttf')
    fixtures = os.path.join(here, '..', 'data', 'ttf')
    write(seeds, 'mini.ttf', font(False))
    write(seeds, 'mini-long-loca.ttf', font(True))
    write(fixtures, 'mini.ttf', font(False))
    write(fixtures, 'huge-glyph.ttf', font(False, huge=True))


if __name__ == '__main__':
    main()
