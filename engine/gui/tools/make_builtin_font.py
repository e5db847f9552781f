#!/usr/bin/env python3
"""Generates engine/gui/BuiltInFont.cpp: the program's built-in bitmap font as a 4-bit BMP file.

Layout: 128 x 128 pixels, 4 bits per pixel, palette 0 black (background), 1 red (lower-right marker),
2 yellow (upper-left marker), 3..15 white (glyph pixels). Glyphs for U+0020..U+010F, 10 pixels high, in bands
of 11 rows: the glyph's upper-left pixel is the yellow marker, the pixel just past its lower-right corner is red.

Glyph pictures for U+0021..U+007E and U+00A0..U+00FF come from the public-domain "misc-fixed" 6x10 font of
Debian's xfonts-base (6x10-ISO8859-1.pcf.gz); the space, the control range and the icons U+0100..U+010F are
drawn here.

Usage: make_builtin_font.py [path/to/6x10-ISO8859-1.pcf.gz] > engine/gui/BuiltInFont.cpp
"""
import gzip
import struct
import sys

PCF_METRICS, PCF_BITMAPS, PCF_BDF_ENCODINGS = 4, 8, 32
HEIGHT = 10


def read_pcf(path):
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    assert data[:4] == b'\x01fcp', 'not a PCF file'
    (count,) = struct.unpack_from('<I', data, 4)
    tables = {}
    for i in range(count):
        ttype, fmt, size, offset = struct.unpack_from('<IIII', data, 8 + 16 * i)
        tables[ttype] = (fmt, offset)

    def header(ttype):
        fmt_toc, off = tables[ttype]
        (fmt,) = struct.unpack_from('<I', data, off)
        endian = '>' if fmt & 4 else '<'
        return fmt, off + 4, endian

    fmt, off, e = header(PCF_METRICS)
    metrics = []
    if fmt & 0x100:
        (n,) = struct.unpack_from(e + 'H', data, off)
        off += 2
        for i in range(n):
            lsb, rsb, width, asc, desc = [b - 0x80 for b in data[off:off + 5]]
            metrics.append((lsb, rsb, width, asc, desc))
            off += 5
    else:
        (n,) = struct.unpack_from(e + 'I', data, off)
        off += 4
        for i in range(n):
            lsb, rsb, width, asc, desc, _attr = struct.unpack_from(e + 'hhhhhH', data, off)
            metrics.append((lsb, rsb, width, asc, desc))
            off += 12

    fmt, off, e = header(PCF_BITMAPS)
    (n,) = struct.unpack_from(e + 'I', data, off)
    off += 4
    offsets = struct.unpack_from(e + '%dI' % n, data, off)
    off += 4 * n
    sizes = struct.unpack_from(e + '4I', data, off)
    off += 16
    pad = 1 << (fmt & 3)
    unit = 1 << ((fmt >> 4) & 3)
    msbit = bool(fmt & 8)
    msbyte = bool(fmt & 4)
    base = off

    def bitmap(i):
        lsb, rsb, width, asc, desc = metrics[i]
        w = rsb - lsb
        stride = ((w + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for r in range(asc + desc):
            row = bytearray(data[base + offsets[i] + r * stride: base + offsets[i] + (r + 1) * stride])
            if unit > 1 and msbyte != msbit:
                for k in range(0, len(row), unit):
                    row[k:k + unit] = row[k:k + unit][::-1]
            bits = []
            for c in range(w):
                byte = row[c // 8]
                bit = (byte >> (7 - c % 8)) & 1 if msbit else (byte >> (c % 8)) & 1
                bits.append(bit)
            rows.append(bits)
        return rows

    fmt, off, e = header(PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, _default = struct.unpack_from(e + '5h', data, off)
    off += 10
    cols = max2 - min2 + 1
    total = cols * (max1 - min1 + 1)
    index = struct.unpack_from(e + '%dH' % total, data, off)

    font_ascent = max(m[3] for m in metrics)

    def glyph(code):
        b1, b2 = code >> 8, code & 0xFF
        if not (min1 <= b1 <= max1 and min2 <= b2 <= max2):
            return None
        gi = index[(b1 - min1) * cols + (b2 - min2)]
        if gi == 0xFFFF:
            return None
        lsb, rsb, width, asc, desc = metrics[gi]
        cell = [[0] * width for _ in range(HEIGHT)]
        for r, bits in enumerate(bitmap(gi)):
            y = font_ascent - asc + r
            for c, bit in enumerate(bits):
                x = lsb + c
                if bit and 0 <= y < HEIGHT and 0 <= x < width:
                    cell[y][x] = 1
        return cell

    return glyph


def picture(rows):
    """A glyph from strings: '#' ink, anything else empty. Rows are padded to 10."""
    w = max(len(r) for r in rows)
    cell = [[1 if i < len(r) and r[i] == '#' else 0 for i in range(w)] for r in rows]
    while len(cell) < HEIGHT:
        cell.append([0] * w)
    return cell


ICONS = [
    # U+0100 thin vertical bar
    ['  ', '# ', '# ', '# ', '# ', '# ', '# ', '# ', '# ', '  '],
    # U+0101 window frame
    ['        ', ' ###### ', ' ###### ', ' #    # ', ' #    # ', ' #    # ', ' #    # ', ' ###### '],
    # U+0102 two overlapping frames (restore)
    ['        ', '   #####', '   #   #', ' #####  ', ' #   # #', ' #   ###', ' #   #  ', ' #####  '],
    # U+0103 diagonal cross (close)
    ['        ', ' #    # ', '  #  #  ', '   ##   ', '   ##   ', '  #  #  ', ' #    # ', '        '],
    # U+0104 bar at the bottom (minimize)
    ['        ', '        ', '        ', '        ', '        ', '        ', ' ###### ', ' ###### '],
    # U+0105 triangle up
    ['        ', '        ', '   #    ', '  ###   ', ' #####  ', '####### ', '        '],
    # U+0106 triangle down
    ['        ', '        ', '####### ', ' #####  ', '  ###   ', '   #    ', '        '],
    # U+0107 triangle left
    ['      ', '   #  ', '  ##  ', ' ###  ', '####  ', ' ###  ', '  ##  ', '   #  '],
    # U+0108 triangle right
    ['      ', '#     ', '##    ', '###   ', '####  ', '###   ', '##    ', '#     '],
    # U+0109 check mark
    ['        ', '      # ', '     ## ', '#   ##  ', '## ##   ', ' ###    ', '  #     '],
    # U+010A triangle down over a bar
    ['        ', '####### ', ' #####  ', '  ###   ', '   #    ', '        ', '####### '],
    # U+010B small triangle up
    ['      ', '      ', '      ', '  #   ', ' ###  ', '##### '],
    # U+010C small triangle down
    ['      ', '      ', '      ', '##### ', ' ###  ', '  #   '],
    # U+010D filled dot
    ['      ', '      ', ' ##   ', '####  ', '####  ', ' ##   '],
    # U+010E sheet with a folded corner (file)
    ['        ', ' ####   ', ' #  ##  ', ' #  ### ', ' #    # ', ' #    # ', ' #    # ', ' #    # ', ' ###### '],
    # U+010F folder
    ['         ', ' ###     ', '#   #### ', '#      # ', '######## ', '#      # ', '#      # ', '#      # ', '######## '],
]


def build(glyph):
    cells = []
    for code in range(0x20, 0x110):
        if code == 0x20:
            cells.append(picture(['  ']))
        elif 0x7F <= code <= 0x9F:
            cells.append(picture(['  ', '# ', '# ', '# ', '# ', '# ', '# ', '# ', '# ', '  ']))
        elif code >= 0x100:
            cells.append(picture(ICONS[code - 0x100]))
        else:
            cells.append(glyph(code) or picture(['#####', '#   #', '#   #', '#   #', '#   #', '#####']))
    assert len(cells) == 240
    for c in cells:
        assert 2 <= len(c[0]) <= 9, len(c[0])

    size = 128
    px = [[0] * size for _ in range(size)]
    x, y = 3, 0  # pixels 1 and 2 of the first row carry the key colours
    first = True
    for cell in cells:
        w = len(cell[0])
        if first:
            gx = 0
        else:
            if x + w > size - 1:
                x, y = 0, y + HEIGHT + 1
            gx = x
        assert y + HEIGHT < size, 'font does not fit'
        for r in range(HEIGHT):
            for c in range(w):
                if cell[r][c]:
                    px[y + r][gx + c] = 3
        px[y][gx] = 2               # upper-left marker
        px[y + HEIGHT][gx + w] = 1  # lower-right marker (exclusive corner)
        if first:
            first = False
        else:
            x = gx + w
    px[0][1] = 1  # lower-right key colour
    px[0][2] = 0  # background key colour
    return px


def bmp(px):
    size = len(px)
    palette = [(0, 0, 0), (255, 0, 0), (255, 255, 0)] + [(255, 255, 255)] * 13
    out = bytearray(b'BM')
    out += struct.pack('<IHHI', 8310, 0, 0, 118)
    out += struct.pack('<IiiHHIIiiII', 40, size, size, 1, 4, 0, 8192, 2915, 2915, 16, 16)
    for r, g, b in palette:
        out += bytes((b, g, r, 0))
    for row in reversed(px):
        for i in range(0, size, 2):
            out.append((row[i] << 4) | row[i + 1])
    out += b'\0\0'
    assert len(out) == 8312
    return bytes(out)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/fonts/X11/misc/6x10-ISO8859-1.pcf.gz'
    data = bmp(build(read_pcf(path)))
    w = sys.stdout.write
    w('// Generated by engine/gui/tools/make_builtin_font.py; do not edit.\n')
    w('// Glyphs U+0021..U+00FF from the public-domain misc-fixed 6x10 font; the rest drawn by the generator.\n\n')
    w('#include "engine/gui/BuiltInFont.h"\n\nnamespace eng {\nnamespace gui {\n\n')
    w('const unsigned char BuiltInFontData[BuiltInFontDataSize] = {\n')
    for i in range(0, len(data), 16):
        w('    ' + ', '.join('0x%02x' % b for b in data[i:i + 16]) + ',\n')
    w('};\n\n} // namespace gui\n} // namespace eng\n')


if __name__ == '__main__':
    main()
