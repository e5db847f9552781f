#!/usr/bin/env python3
"""Writes the game's pictures into content/Graphics/: sprite sheets, the screen frame, the menu and the
small interface pictures, all drawn here from procedural shapes and a few character grids.

The look is that of a marsh province: reeds, peat, dark water, stilts and lanterns, drawn with one
palette (PAL). Sprites are painted on transparent 32 x 32 cells and outlined, then laid on magenta
(FF00FF) in the keyed sheets. Every picture is deterministic: running the script again gives the same
bytes. texture1.bmp has its own generator (make_texture1.py) and is not written here.

Usage: scripts/make_bitmaps.py [output folder]   (default: content/Graphics next to this script)
"""
import math
import os
import struct
import sys

KEY = (255, 0, 255)
CELL = 32

# The shared palette. Names are used by every sheet so that the pictures agree with each other.
PAL = {
    'ink': (20, 18, 16), 'night': (14, 18, 24), 'white': (236, 232, 214), 'bone': (214, 204, 170),
    'peat': (74, 52, 34), 'peat_d': (48, 33, 22), 'peat_l': (104, 76, 48), 'mud': (92, 74, 50),
    'reed': (150, 142, 70), 'reed_d': (104, 98, 44), 'reed_l': (196, 186, 104), 'grass': (86, 122, 50),
    'grass_d': (58, 88, 36), 'grass_l': (122, 156, 70), 'moss': (84, 104, 52), 'leaf': (54, 96, 44),
    'leaf_d': (34, 64, 32), 'leaf_l': (92, 136, 62), 'water': (36, 58, 66), 'water_d': (22, 38, 46),
    'water_l': (70, 100, 106), 'stone': (118, 116, 106), 'stone_d': (78, 76, 70), 'stone_l': (158, 154, 140),
    'wood': (124, 86, 52), 'wood_d': (84, 56, 34), 'wood_l': (162, 120, 76), 'iron': (96, 100, 108),
    'iron_l': (160, 166, 172), 'iron_d': (58, 60, 66), 'gold': (222, 180, 60), 'gold_d': (160, 118, 36),
    'lamp': (255, 206, 96), 'lamp_l': (255, 240, 170), 'fire': (232, 104, 30), 'fire_l': (255, 196, 64),
    'ember': (176, 50, 20), 'blood': (128, 20, 18), 'blood_l': (172, 36, 30), 'ice': (170, 214, 236),
    'ice_l': (226, 244, 252), 'ice_d': (96, 150, 188), 'glass': (34, 30, 46), 'glass_l': (96, 84, 132),
    'cloth_r': (142, 52, 40), 'cloth_b': (58, 76, 112), 'cloth_g': (70, 96, 58), 'cloth_y': (186, 150, 70),
    'cloth_p': (104, 64, 104), 'skin': (222, 176, 136), 'skin_d': (176, 128, 94), 'hair': (92, 60, 36),
    'hair_l': (176, 132, 78), 'sand': (196, 174, 124), 'sand_d': (160, 138, 96), 'ash': (70, 66, 62),
    'ash_l': (112, 106, 98), 'char': (34, 28, 26), 'magic': (120, 200, 255), 'magic_l': (210, 240, 255),
    'venom': (120, 180, 40), 'gas': (150, 170, 70), 'holy': (255, 246, 190), 'glow': (170, 255, 160),
    'frame': (64, 54, 38), 'frame_l': (130, 110, 74), 'frame_d': (30, 25, 18), 'brass': (180, 146, 72),
}


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c)


def col(c):
    return PAL[c] if isinstance(c, str) else c


class Rnd:
    """A small linear congruential generator, so that the pictures do not depend on Python's own."""

    def __init__(self, seed):
        self.state = seed & 0x7FFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state >> 8

    def uniform(self):
        return self.next() / float(1 << 23)

    def int(self, lo, hi):
        return lo + self.next() % (hi - lo + 1)


class Pic:
    """A picture of w x h pixels; a pixel is an (r, g, b) tuple or None (transparent)."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.p = [col(fill) if fill is not None else None] * (w * h)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y * self.w + x]
        return None

    def put(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = col(c) if c is not None else None

    def rect(self, x0, y0, x1, y1, c):
        """Fills the half-open rectangle [x0, x1) x [y0, y1)."""
        c = col(c)
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            row = y * self.w
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.p[row + x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def bevel(self, x0, y0, x1, y1, light, dark):
        self.rect(x0, y0, x1, y0 + 1, light)
        self.rect(x0, y0, x0 + 1, y1, light)
        self.rect(x0, y1 - 1, x1, y1, dark)
        self.rect(x1 - 1, y0, x1, y1, dark)

    def ellipse(self, cx, cy, rx, ry, c, shade=0.0):
        """A filled ellipse; with shade > 0 lit from the upper left (brighter there, darker below right)."""
        c = col(c)
        rx, ry = max(rx, 0.5), max(ry, 0.5)
        for y in range(int(cy - ry - 1), int(cy + ry + 2)):
            for x in range(int(cx - rx - 1), int(cx + rx + 2)):
                dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    if shade:
                        f = 1.0 + shade * (-0.55 * dx - 0.75 * dy) * 0.6
                        self.put(x, y, scale(c, f))
                    else:
                        self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, w=1):
        c = col(c)
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / float(n)
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if w <= 1:
                self.put(int(round(x)), int(round(y)), c)
            else:
                self.ellipse(x, y, w / 2.0, w / 2.0, c)

    def poly(self, pts, c):
        c = col(c)
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.put(x, y, c)

    def outline(self, c='ink'):
        """Darkens every transparent pixel that touches an opaque one: the sprite's outline."""
        c = col(c)
        edge = []
        for y in range(self.h):
            for x in range(self.w):
                if self.p[y * self.w + x] is None:
                    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                        if self.get(x + dx, y + dy) is not None:
                            edge.append((x, y))
                            break
        for x, y in edge:
            self.p[y * self.w + x] = c

    def tint(self, c, t):
        c = col(c)
        self.p = [mix(v, c, t) if v is not None else None for v in self.p]

    def map(self, f):
        self.p = [f(v) if v is not None else None for v in self.p]

    def blit(self, src, ox, oy):
        for y in range(src.h):
            for x in range(src.w):
                v = src.p[y * src.w + x]
                if v is not None:
                    self.put(ox + x, oy + y, v)

    def crop(self, x0, y0, w, h):
        out = Pic(w, h)
        for y in range(h):
            for x in range(w):
                out.p[y * w + x] = self.get(x0 + x, y0 + y)
        return out

    def flip(self):
        out = Pic(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.p[y * self.w + x] = self.p[y * self.w + self.w - 1 - x]
        return out

    def rotate(self):
        """Turned a quarter clockwise (a creature lying on its side)."""
        out = Pic(self.h, self.w)
        for y in range(self.h):
            for x in range(self.w):
                out.put(self.h - 1 - y, x, self.p[y * self.w + x])
        return out


class Sheet:
    """A sprite sheet of 32 x 32 cells counted row by row, on magenta when keyed."""

    def __init__(self, w, h, keyed=True, fill=None):
        self.pic = Pic(w, h, fill or (KEY if keyed else (0, 0, 0)))
        self.cols = w // CELL

    def place(self, index, cell):
        self.pic.blit(cell, (index % self.cols) * CELL, (index // self.cols) * CELL)

    def place_block(self, first, big, cols_in_block):
        """A picture of several cells, cut into pieces and laid at first, first + 1, ... row by row."""
        rows = big.h // CELL
        for j in range(rows):
            for i in range(cols_in_block):
                self.place(first + j * cols_in_block + i, big.crop(i * CELL, j * CELL, CELL, CELL))


def write_bmp(path, pic):
    w, h = pic.w, pic.h
    row_size = (w * 3 + 3) // 4 * 4
    data = bytearray()
    pad = bytes(row_size - w * 3)
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = pic.p[y * w + x] or KEY
            row += bytes((b, g, r))
        data += row + pad
    header = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


# ---------------------------------------------------------------------------------------------
# Noise and ground textures (terrain cells tile without seams: everything wraps every 32 pixels).

def lattice(seed, n):
    r = Rnd(seed)
    return [r.uniform() for _ in range(n * n)]


def noise(values, n, x, y, cell):
    # Value noise on a grid of `cell` pixels that wraps every n * cell pixels.
    gx, gy = x / float(cell), y / float(cell)
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return values[(j % n) * n + (i % n)]

    top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx
    bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def ground(seed, dark, light, grain=1.0):
    """A 32 x 32 wrapping ground of two colours mixed by three octaves of noise."""
    layers = [(0.5, 4, lattice(seed, 4)), (0.3, 8, lattice(seed + 1, 8)), (0.2, 16, lattice(seed + 2, 16))]
    pic = Pic(CELL, CELL)
    for y in range(CELL):
        for x in range(CELL):
            v = 0.0
            for weight, n, values in layers:
                v += weight * noise(values, n, x, y, CELL // n)
            v = max(0.0, min(1.0, 0.5 + (v - 0.5) * 1.8 * grain))
            pic.p[y * CELL + x] = mix(col(dark), col(light), v)
    return pic


def speckle(pic, seed, colours, count):
    r = Rnd(seed)
    for _ in range(count):
        pic.put(r.int(0, CELL - 1), r.int(0, CELL - 1), colours[r.int(0, len(colours) - 1)])


def blades(pic, seed, colours, count, length=(2, 4)):
    # Short upright strokes: grass and reed stubble; wrapped at the cell edge.
    r = Rnd(seed)
    for _ in range(count):
        x, y = r.int(0, CELL - 1), r.int(0, CELL - 1)
        c = colours[r.int(0, len(colours) - 1)]
        lean = r.int(-1, 1)
        for i in range(r.int(*length)):
            pic.put((x + (lean if i > 1 else 0)) % CELL, (y - i) % CELL, c)


# ---------------------------------------------------------------------------------------------
# terrain.bmp: 256 x 128, cell = terrain picindex; three pictures per ground family.

def flagstones(seed, base, joint, size=8, offset=True):
    pic = ground(seed, scale(col(base), 0.85), scale(col(base), 1.12), 0.7)
    r = Rnd(seed + 5)
    for row in range(CELL // size):
        shift = (size // 2) * (row % 2) if offset else 0
        for x in range(CELL):
            pic.put(x, row * size, joint)
        for k in range(CELL // size):
            pic.put((k * size + shift + r.int(-1, 1)) % CELL, row * size + 1, joint)
            for y in range(row * size, row * size + size):
                pic.put((k * size + shift) % CELL, y, joint)
    return pic


def planks(seed, base, joint, width=8):
    pic = ground(seed, scale(col(base), 0.82), scale(col(base), 1.1), 0.5)
    r = Rnd(seed)
    for k in range(CELL // width):
        for y in range(CELL):
            pic.put(k * width, y, joint)
        end = r.int(0, CELL - 1)
        for x in range(k * width, k * width + width):
            pic.put(x, end, joint)
        pic.put(k * width + 2, (end + 3) % CELL, scale(col(joint), 1.3))
        pic.put(k * width + width - 3, (end + 14) % CELL, scale(col(joint), 1.3))
    # Grain lines.
    for k in range(CELL // width):
        for y in range(0, CELL, 3):
            if r.int(0, 3) == 0:
                pic.put(k * width + r.int(2, width - 2), y, scale(col(base), 0.75))
    return pic


def ripples(seed, dark, light, count):
    pic = ground(seed, dark, scale(col(dark), 1.15), 0.6)
    r = Rnd(seed)
    for _ in range(count):
        x, y, n = r.int(0, CELL - 1), r.int(0, CELL - 1), r.int(3, 6)
        for i in range(n):
            pic.put((x + i) % CELL, y, light if 0 < i < n - 1 else scale(col(light), 0.8))
    return pic


def terrain_cells():
    cells = []
    grass_blades = [PAL['grass_d'], PAL['grass_l'], PAL['reed'], PAL['reed_d']]
    for i in range(3):  # 0-2 meadow: wet sedge grass, the last with cotton-grass heads
        pic = ground(10 + i, (62, 86, 40), (96, 120, 56), 0.8)
        blades(pic, 20 + i, grass_blades, 60 + 15 * i)
        if i == 1:
            speckle(pic, 30, [PAL['lamp_l'], PAL['reed_l']], 6)
        if i == 2:
            r = Rnd(31)
            for _ in range(4):
                x, y = r.int(2, 29), r.int(2, 29)
                pic.put(x, y + 1, 'reed_d')
                pic.put(x, y, 'white')
                pic.put(x + 1, y, 'bone')
        cells.append(pic)
    cells.append(flagstones(40, 'stone', 'stone_d'))           # 3 stone floor
    cells.append(flagstones(41, (104, 90, 70), (60, 50, 38)))   # 4 floor of stone walls
    cells.append(planks(42, (110, 80, 60), (60, 42, 30), 8))   # 5 floor of brick rooms: old boards
    for i in range(3):  # 6-8 forest floor: peat with leaf litter
        pic = ground(50 + i, 'peat_d', 'peat', 1.0)
        speckle(pic, 60 + i, [PAL['leaf_d'], PAL['moss'], PAL['peat_l'], PAL['reed_d']], 80)
        if i == 1:
            blades(pic, 70, [PAL['moss'], PAL['leaf']], 20)
        cells.append(pic)
    cells.append(planks(80, 'wood', 'wood_d', 8))               # 9-11 paving: boardwalk and cobbles
    cells.append(planks(81, (132, 98, 62), 'wood_d', 6))
    cells.append(flagstones(82, (128, 118, 96), (74, 66, 52), 6, True))
    for i in range(3):  # 12-14 wasteland: grey mud flats with cracks
        pic = ground(90 + i, (96, 90, 72), (130, 122, 96), 0.9)
        r = Rnd(95 + i)
        for _ in range(4):
            x, y = r.int(0, 31), r.int(0, 31)
            for _ in range(r.int(5, 10)):
                pic.put(x % CELL, y % CELL, (70, 64, 50))
                x += r.int(0, 1)
                y += r.int(-1, 1)
        speckle(pic, 99 + i, [PAL['reed_d'], (150, 140, 110)], 20)
        cells.append(pic)
    for i in range(3):  # 15-17 burnt ground
        pic = ground(110 + i, 'char', 'ash', 1.0)
        speckle(pic, 115 + i, [PAL['ash_l'], PAL['ember'], (60, 40, 30)], 30 + 10 * i)
        cells.append(pic)
    for i in range(3):  # 18-20 sand banks
        pic = ground(120 + i, 'sand_d', 'sand', 0.7)
        r = Rnd(125 + i)
        for k in range(5):
            y0 = r.int(0, 31)
            for x in range(CELL):
                y = int(y0 + 1.5 * math.sin((x + k * 7) * 2 * math.pi / 32.0))
                pic.put(x, y % CELL, scale(PAL['sand'], 1.08))
        speckle(pic, 128 + i, [PAL['sand_d'], PAL['stone_l']], 15)
        cells.append(pic)
    for i in range(3):  # 21-23 dark water
        cells.append(ripples(140 + i, 'water_d', 'water_l', 8 + 3 * i))
    for i in range(3):  # 24-26 rock
        pic = ground(150 + i, (54, 50, 46), (92, 86, 78), 1.2)
        r = Rnd(155 + i)
        for _ in range(3):
            x, y = r.int(0, 31), r.int(0, 31)
            for _ in range(r.int(6, 12)):
                pic.put(x % CELL, y % CELL, (36, 34, 32))
                pic.put(x % CELL, (y + 1) % CELL, (110, 104, 94))
                x += 1
                y += r.int(-1, 1)
        cells.append(pic)
    return cells


def make_terrain():
    sheet = Sheet(256, 128)
    for i, cell in enumerate(terrain_cells()):
        sheet.place(i, cell)
    return sheet.pic


# ---------------------------------------------------------------------------------------------
# Small drawing kits shared by objects, items and creatures. Each returns a transparent 32 x 32 cell.

def sprite(draw, outline=True):
    pic = Pic(CELL, CELL)
    draw(pic)
    if outline:
        pic.outline()
    return pic


def tree(pic, cx, top, bottom, crown, trunk='wood_d', rx=10, ry=9, seed=1, fruit=None):
    pic.rect(cx - 2, top + ry, cx + 2, bottom, trunk)
    pic.rect(cx - 2, top + ry, cx - 1, bottom, scale(col(trunk), 1.3))
    r = Rnd(seed)
    pic.ellipse(cx, top + ry * 0.9, rx, ry, scale(col(crown), 0.8))
    for _ in range(7):
        pic.ellipse(cx + r.int(-rx // 2, rx // 2), top + ry * 0.8 + r.int(-ry // 2, ry // 3),
                    rx * 0.55, ry * 0.5, crown, 0.6)
    for _ in range(10):
        pic.put(cx + r.int(-rx + 2, rx - 4), top + r.int(2, ry), scale(col(crown), 1.25))
    if fruit:
        for _ in range(6):
            pic.ellipse(cx + r.int(-rx + 3, rx - 3), top + r.int(3, 2 * ry - 4), 1.2, 1.2, fruit)


def conifer(pic, cx, top, bottom, c='leaf_d', w=11):
    pic.rect(cx - 1, bottom - 5, cx + 2, bottom, 'wood_d')
    tiers = 4
    h = bottom - 5 - top
    for k in range(tiers):
        y0 = top + k * h / tiers
        half = 3 + (w - 3) * (k + 1) / tiers
        pic.poly([(cx, y0), (cx + half, y0 + h / tiers + 3), (cx - half, y0 + h / tiers + 3)],
                 scale(col(c), 1.0 + 0.08 * k))
        pic.line(cx - half + 2, y0 + h / tiers + 2, cx + 1, y0 + h / tiers + 2, scale(col(c), 1.35))


def rock(pic, cx, cy, rx, ry, c='stone', seed=3):
    pic.ellipse(cx, cy, rx, ry, c, 0.9)
    r = Rnd(seed)
    for _ in range(3):
        x = cx + r.int(-int(rx) + 2, int(rx) - 2)
        pic.line(x, cy - ry * 0.3, x + r.int(-2, 2), cy + ry * 0.5, scale(col(c), 0.7))
    pic.ellipse(cx - rx * 0.35, cy - ry * 0.45, rx * 0.3, ry * 0.2, scale(col(c), 1.25))


def reeds(pic, seed, n, c='reed', heads=True, x0=4, x1=28, base=29, h=(14, 24)):
    r = Rnd(seed)
    for _ in range(n):
        x = r.int(x0, x1)
        top = base - r.int(*h)
        lean = r.int(-3, 3)
        shade = [col(c), scale(col(c), 0.75), scale(col(c), 1.2)][r.int(0, 2)]
        pic.line(x, base, x + lean, top, shade)
        if heads and r.int(0, 2) == 0:
            pic.rect(x + lean - 1, top - 1, x + lean + 1, top + 4, 'peat')


def lantern(pic, x, y, lit=True):
    pic.rect(x - 2, y, x + 3, y + 6, 'iron_d')
    pic.rect(x - 1, y + 1, x + 2, y + 5, 'lamp' if lit else 'stone_d')
    pic.put(x, y + 2, 'lamp_l' if lit else 'stone')
    pic.rect(x - 3, y - 1, x + 4, y, 'iron')


def flame(pic, cx, base, h, w=5, seed=1):
    r = Rnd(seed)
    pic.poly([(cx - w, base), (cx - w + 1, base - h * 0.5), (cx - 1, base - h), (cx + 1, base - h * 0.6),
              (cx + 2, base - h * 0.9), (cx + w, base - h * 0.4), (cx + w, base)], 'fire')
    pic.poly([(cx - w + 2, base), (cx - 1, base - h * 0.6), (cx + w - 2, base)], 'fire_l')
    for _ in range(3):
        pic.put(cx + r.int(-w, w), base - h - r.int(1, 3), 'fire_l')


def box(pic, x0, y0, x1, y1, c, depth=4):
    """An object seen from above and the front: a top face and a darker front face."""
    pic.rect(x0, y0, x1, y1 - depth, scale(col(c), 1.12))
    pic.rect(x0, y1 - depth, x1, y1, scale(col(c), 0.78))
    pic.rect(x0, y0, x1, y0 + 1, scale(col(c), 1.3))


# ---------------------------------------------------------------------------------------------
# objects.bmp: 512 x 512 (16 x 16 cells), cell = object picindex.

# Which sides of a wall piece face open floor, for the ten wall offsets: east, south, north, west.
WALL_OPEN = [
    'E', 'S', '', 'EN', 'ES', 'SW', '', 'ESN', 'ESW', 'ESNW',
]


def wall_piece(offset, kind):
    pic = Pic(CELL, CELL)
    open_sides = WALL_OPEN[offset]
    if kind == 'timber':
        top, face, line = (46, 34, 24), (128, 90, 54), (64, 44, 28)
    elif kind == 'brick':
        top, face, line = (44, 28, 26), (142, 72, 54), (86, 44, 36)
    elif kind == 'glass':
        top, face, line = (20, 18, 28), (60, 52, 88), (24, 20, 34)
    else:
        top, face, line = (38, 37, 36), (138, 132, 114), (76, 72, 64)
    pic.rect(0, 0, CELL, CELL, top)
    # The wall's crown: a dark top with faint texture.
    r = Rnd(offset * 7 + len(kind))
    for _ in range(30):
        pic.put(r.int(0, 31), r.int(0, 31), scale(top, 1.2))
    if 'S' in open_sides:
        # A lit front face on the side that faces the floor.
        fy = 10
        pic.rect(0, fy, CELL, CELL, face)
        pic.rect(0, fy, CELL, fy + 1, scale(face, 1.3))
        if kind == 'timber':
            for x in range(0, CELL, 6):
                pic.rect(x, fy + 1, x + 1, CELL, line)
            pic.rect(0, CELL - 3, CELL, CELL, scale(face, 0.7))
        else:
            for row, y in enumerate(range(fy + 1, CELL, 5)):
                pic.rect(0, y + 4, CELL, y + 5, line)
                for x in range((row % 2) * 5, CELL, 10):
                    pic.rect(x, y, x + 1, y + 4, line)
    if offset == 2:
        # Only the south-east corner is open: a small face in that corner.
        pic.rect(26, 26, CELL, CELL, face)
        pic.rect(26, 24, CELL, 26, scale(top, 2.0))
    for side in open_sides:
        if side == 'E':
            pic.rect(CELL - 2, 0, CELL, 10 if 'S' in open_sides else CELL, scale(top, 2.0))
        if side == 'W':
            pic.rect(0, 0, 2, 10 if 'S' in open_sides else CELL, scale(top, 2.0))
        if side == 'N':
            pic.rect(0, 0, CELL, 2, scale(top, 2.0))
    return pic


def door_piece(kind, ns, opened):
    pic = Pic(CELL, CELL)
    wood = (130, 88, 50) if kind == 'timber' else PAL['iron']
    dark = scale(wood, 0.6)
    frame = (62, 60, 56) if kind == 'timber' else (50, 48, 56)
    if ns:
        pic.rect(0, 0, CELL, 12, frame)
        pic.rect(3, 4, 29, CELL, scale(frame, 1.4))
        if opened:
            pic.rect(5, 6, 27, CELL, (20, 16, 12))
            pic.rect(5, 6, 8, CELL, wood)
        else:
            pic.rect(5, 6, 27, CELL, wood)
            for x in range(9, 27, 5):
                pic.rect(x, 6, x + 1, CELL, dark)
            pic.rect(5, 12, 27, 14, dark if kind == 'timber' else PAL['iron_d'])
            pic.rect(5, 24, 27, 26, dark if kind == 'timber' else PAL['iron_d'])
            pic.ellipse(22, 19, 1.5, 1.5, 'brass')
    else:
        pic.rect(0, 0, 10, CELL, frame)
        pic.rect(22, 0, CELL, CELL, frame)
        pic.rect(10, 0, 22, CELL, (40, 36, 30))
        if opened:
            pic.rect(10, 0, 22, 4, wood)
        else:
            pic.rect(12, 0, 20, CELL, wood)
            pic.rect(12, 0, 13, CELL, scale(wood, 1.3))
            pic.rect(12, 8, 20, 10, dark)
            pic.rect(12, 22, 20, 24, dark)
    return pic


def stairs(down, rough=False, ladder=False):
    pic = Pic(CELL, CELL)
    if ladder:
        if down:
            pic.rect(6, 6, 26, 26, (14, 12, 10))
            pic.frame(5, 5, 27, 27, 'wood_d')
        for x in (10, 21):
            pic.rect(x, 2 if not down else 6, x + 2, 30 if not down else 26, 'wood')
        for y in range(6 if not down else 9, 28 if not down else 26, 5):
            pic.rect(10, y, 23, y + 2, 'wood_l')
        pic.outline()
        return pic
    base = (100, 92, 80) if rough else PAL['stone']
    pic.rect(3, 3, 29, 29, scale(base, 0.6))
    for k in range(5):
        if down:
            shade = scale(base, 1.2 - k * 0.2)
            pic.rect(4 + k, 4 + k * 5, 28 - k, 9 + k * 5, shade)
        else:
            shade = scale(base, 0.6 + k * 0.15)
            pic.rect(4, 4 + k * 5, 28, 9 + k * 5, shade)
            pic.rect(4, 8 + k * 5, 28, 9 + k * 5, scale(base, 0.5))
    if rough:
        speckle(pic, 5, [scale(base, 0.5), scale(base, 1.3)], 30)
    pic.outline()
    return pic


def lode(ore, grade):
    pic = sprite(lambda p: rock(p, 16, 19, 13, 10, (84, 80, 74), 199 + grade))
    r = Rnd(ore * 11 + grade)
    for _ in range(4 + grade * 4):
        x, y = r.int(7, 24), r.int(13, 26)
        if pic.get(x, y) is not None and pic.get(x, y) != PAL['ink']:
            pic.rect(x, y, x + 2, y + 2, scale(col(ore_colour(ore)), 0.9 + 0.1 * r.int(0, 3)))
            pic.put(x, y, scale(col(ore_colour(ore)), 1.35))
    return pic


ORES = [(122, 72, 50), (110, 112, 120), (184, 104, 58), (200, 204, 210), (170, 170, 150), (230, 190, 60),
        (140, 220, 200)]


def ore_colour(i):
    return ORES[i]


def blood(seed, n):
    def draw(p):
        r = Rnd(seed)
        for _ in range(n):
            p.ellipse(r.int(8, 24), r.int(10, 24), r.int(2, 5), r.int(1, 3), 'blood')
        for _ in range(n):
            p.put(r.int(6, 26), r.int(8, 26), 'blood_l')
    return sprite(draw, outline=False)


def hut(p):
    # A reed-thatched hut on stilts over the water, 64 x 64.
    for x in (10, 22, 42, 54):
        p.rect(x, 44, x + 3, 62, 'wood_d')
    p.rect(6, 44, 58, 48, 'wood')
    p.rect(10, 26, 54, 45, (132, 98, 60))
    for x in range(12, 54, 5):
        p.rect(x, 26, x + 1, 45, (104, 76, 46))
    p.rect(28, 32, 37, 45, (30, 22, 16))
    p.rect(15, 31, 22, 37, 'lamp')
    p.frame(14, 30, 23, 38, 'wood_d')
    p.poly([(2, 28), (32, 4), (62, 28)], 'reed')
    for k in range(12):
        p.line(4 + k * 5, 27, 32, 5, 'reed_d')
    p.line(2, 28, 62, 28, 'reed_l')
    p.outline()


def boulders(p):
    rock(p, 22, 40, 17, 14, 'stone', 5)
    rock(p, 44, 44, 15, 12, (104, 100, 92), 6)
    rock(p, 33, 22, 14, 11, 'stone_l', 7)
    p.outline()


def great_oak(p, w, h, crown, seed):
    cx = w // 2
    p.rect(cx - 4, h - 36, cx + 4, h - 2, 'wood_d')
    p.rect(cx - 4, h - 36, cx - 2, h - 2, 'wood')
    p.line(cx - 4, h - 4, cx - 10, h - 1, 'wood_d', 3)
    p.line(cx + 3, h - 4, cx + 10, h - 1, 'wood_d', 3)
    r = Rnd(seed)
    p.ellipse(cx, h * 0.38, w * 0.46, h * 0.33, scale(col(crown), 0.75))
    for _ in range(16):
        p.ellipse(cx + r.int(-w // 3, w // 3), h * 0.38 + r.int(-h // 5, h // 6), w * 0.17, h * 0.11, crown, 0.6)
    for _ in range(40):
        p.put(cx + r.int(-w // 2 + 4, w // 2 - 4), r.int(6, int(h * 0.65)), scale(col(crown), 1.3))
    p.outline()


def object_cells():
    o = {}
    S = sprite
    o[0] = S(lambda p: (p.rect(14, 6, 19, 29, (70, 120, 60)), p.rect(8, 12, 11, 20, (70, 120, 60)),
                        p.rect(8, 18, 14, 21, (70, 120, 60)), p.rect(22, 9, 25, 17, (70, 120, 60)),
                        p.rect(19, 15, 25, 18, (70, 120, 60)), p.rect(15, 6, 16, 29, (110, 160, 90))))
    for i in (1, 2):
        o[i] = S(lambda p, i=i: (p.ellipse(16, 22 - i, 8 + i, 8, (76, 126, 62), 0.8),
                                 [p.line(16 + k * 3 - 6, 15 - i, 16 + k * 3 - 6, 29 - i, (56, 96, 48)) for k in range(5)],
                                 p.ellipse(16, 13 - i, 2, 2, (220, 120, 160)) if i == 2 else None))
    for k in range(10):
        o[3 + k] = wall_piece(k, 'timber')
        o[20 + k] = wall_piece(k, 'stone')
        o[153 + k] = wall_piece(k, 'brick')
    for k in range(6):
        o[146 + k] = wall_piece([0, 1, 3, 4, 6, 9][k], 'glass')
    o[13] = S(lambda p: (p.frame(6, 4, 26, 30, 'lamp'), p.rect(15, 10, 17, 24, 'lamp'), p.rect(9, 16, 23, 18, 'lamp')))
    o[14] = S(lambda p: (p.ellipse(16, 18, 9, 11, 'wood', 0.6), p.rect(7, 11, 26, 13, 'iron'),
                         p.rect(7, 23, 26, 25, 'iron'), p.ellipse(16, 9, 7, 2.5, 'wood_d')))
    o[15] = S(lambda p: (box(p, 6, 8, 26, 28, 'wood', 7), p.line(7, 9, 25, 20, 'wood_d'), p.line(25, 9, 7, 20, 'wood_d')))
    o[16] = S(lambda p: (box(p, 3, 9, 29, 22, 'wood', 4), p.rect(5, 22, 8, 29, 'wood_d'), p.rect(24, 22, 27, 29, 'wood_d'),
                         p.ellipse(11, 13, 2.5, 2, 'bone'), p.rect(20, 11, 23, 15, 'stone_l')))
    o[17] = S(lambda p: (box(p, 3, 15, 29, 23, 'wood', 3), p.rect(5, 23, 7, 28, 'wood_d'), p.rect(25, 23, 27, 28, 'wood_d')))
    o[18] = stairs(True)
    o[19] = stairs(False)
    o[30] = door_piece('timber', True, False)
    o[31] = door_piece('timber', False, False)
    o[32] = door_piece('timber', True, True)
    o[33] = door_piece('timber', False, True)
    o[163] = door_piece('iron', True, False)
    o[164] = door_piece('iron', False, False)
    o[165] = door_piece('iron', True, True)
    o[166] = door_piece('iron', False, True)
    o[34] = S(lambda p: (p.ellipse(16, 20, 12, 8, 'stone', 0.6), p.ellipse(16, 19, 8, 5, 'water_d'),
                         p.rect(5, 4, 7, 20, 'wood_d'), p.rect(25, 4, 27, 20, 'wood_d'), p.rect(4, 3, 28, 6, 'wood'),
                         p.line(16, 6, 16, 14, 'reed_d'), p.rect(14, 13, 19, 17, 'wood')))
    o[35] = stairs(True, True)
    o[36] = stairs(False, True)
    o[37] = S(lambda p: reeds(p, 37, 9, 'sand_d', False, 8, 24, 28, (6, 12)))
    o[38] = S(lambda p: rock(p, 16, 20, 12, 9, 'sand_d', 38))
    o[39] = S(lambda p: [p.line(16, 28, 16 + dx, 10 + abs(dx) // 2, 'wood_d') for dx in (-10, -6, -2, 3, 8, 11)])
    o[40] = S(lambda p: (p.ellipse(16, 17, 8, 7, 'bone', 0.5), p.rect(12, 22, 21, 27, 'bone'),
                         p.ellipse(13, 17, 2, 2.5, 'ink'), p.ellipse(20, 17, 2, 2.5, 'ink'),
                         [p.put(x, 25, 'ink') for x in (13, 15, 17, 19)]))
    o[41] = S(lambda p: (rock(p, 14, 20, 10, 8, (150, 120, 90), 41), rock(p, 23, 24, 6, 4, (140, 110, 80), 42)))
    o[42] = S(lambda p: [p.ellipse(8 + k * 5, 16 + (k * 7) % 10, 4, 2, (236, 232, 220)) for k in range(4)], outline=False)
    o[43] = S(lambda p: reeds(p, 43, 14, 'grass_l', False, 5, 26, 29, (8, 16)))
    o[44] = S(lambda p: (reeds(p, 44, 8, 'grass', False, 6, 26, 29, (5, 10)),
                         [p.ellipse(x, y, 1.6, 1.6, c) for x, y, c in
                          ((9, 19, 'lamp_l'), (15, 16, (200, 110, 200)), (22, 20, 'white'), (18, 22, 'lamp'), (11, 24, (120, 140, 230)))]))
    o[45] = S(lambda p: [p.ellipse(x, y, 2.2, 2, 'grass_l', 0.5) for x, y in ((10, 18), (14, 21), (19, 17), (22, 22), (16, 25), (12, 14))])
    o[46] = S(lambda p: (p.rect(4, 10, 7, 29, 'wood_d'), p.rect(25, 10, 28, 29, 'wood_d'),
                         p.rect(1, 14, 31, 17, 'wood'), p.rect(1, 21, 31, 24, 'wood')))
    o[47] = S(lambda p: (box(p, 3, 8, 27, 22, 'wood', 4), p.ellipse(15, 9, 11, 6, 'reed_l', 0.6),
                         p.ellipse(9, 24, 4, 4, 'wood_d'), p.ellipse(9, 24, 1.5, 1.5, 'iron'),
                         p.ellipse(23, 24, 4, 4, 'wood_d'), p.line(27, 16, 31, 12, 'wood_d', 2)))
    o[48] = S(lambda p: (p.ellipse(16, 19, 12, 11, 'reed', 0.8), reeds(p, 48, 10, 'reed_l', False, 7, 25, 27, (6, 14))))
    o[49] = S(lambda p: (p.rect(15, 8, 17, 30, 'wood_d'), p.rect(5, 12, 27, 14, 'wood_d'), p.rect(10, 11, 22, 22, 'cloth_r'),
                         p.ellipse(16, 6, 4, 4, 'reed_l'), p.poly([(10, 4), (16, 0), (22, 4)], 'peat'),
                         reeds(p, 49, 4, 'reed', False, 4, 8, 16, (2, 4))))
    o[50] = S(lambda p: rock(p, 16, 19, 12, 10, 'stone', 50))
    o[51] = S(lambda p: [rock(p, x, y, 3.5, 2.5, 'stone', x) for x, y in ((8, 14), (20, 12), (14, 22), (24, 24), (6, 26))])
    o[52] = S(lambda p: [p.line(16, 28, 16 + dx, 12 + abs(dx) // 3, 'reed_d') for dx in (-9, -5, -2, 2, 6, 10)])
    for k in range(3):  # sea cover: glints over the sea ground, which shows through
        def water(p, k=k):
            r = Rnd(53 + k)
            for _ in range(5 + 2 * k):
                x, y = r.int(2, 26), r.int(2, 30)
                p.rect(x, y, x + r.int(3, 5), y + 1, 'water_l')
            if k == 2:
                p.ellipse(10, 10, 3, 1.2, 'leaf')
        o[53 + k] = S(water, outline=False)
    o[56] = S(lambda p: (p.rect(4, 8, 6, 30, 'wood_d'), p.rect(26, 8, 28, 30, 'wood_d'),
                         [p.rect(2 + k * 4, 3, 6 + k * 4, 10, 'cloth_r' if k % 2 else 'white') for k in range(7)],
                         box(p, 3, 16, 29, 26, 'wood', 4), p.ellipse(10, 17, 2, 2, 'fire'), p.ellipse(16, 17, 2, 2, 'venom'),
                         p.ellipse(22, 17, 2, 2, 'lamp')))
    o[57] = S(lambda p: (p.rect(15, 10, 18, 30, 'iron_d'), p.rect(12, 28, 21, 30, 'iron_d'), p.rect(17, 8, 23, 10, 'iron'),
                         lantern(p, 22, 10)))
    o[58] = S(lambda p: (p.rect(13, 8, 19, 29, 'wood'), p.rect(13, 8, 15, 29, 'wood_l'), p.ellipse(16, 8, 3, 1.5, 'wood_d'),
                         p.rect(12, 14, 20, 17, 'reed_d')))
    o[59] = planks(59, 'wood', 'wood_d', 8)
    o[60] = S(lambda p: (p.rect(12, 2, 20, 30, 'wood_d'), p.rect(12, 2, 14, 30, 'wood'), p.rect(12, 22, 20, 30, 'peat'),
                         p.rect(10, 27, 22, 29, 'water_l')))
    o[61] = S(lambda p: [p.ellipse(16, 18, 11 - 3 * k, 8 - 2 * k, 'reed' if k % 2 == 0 else 'reed_d') for k in range(4)])
    o[62] = S(lambda p: (p.rect(4, 6, 6, 30, 'wood_d'), p.rect(26, 6, 28, 30, 'wood_d'), p.rect(3, 6, 29, 8, 'wood'),
                         [(p.line(9 + k * 5, 8, 9 + k * 5, 11, 'reed_d'),
                           p.poly([(9 + k * 5, 11), (11 + k * 5, 15), (9 + k * 5, 22), (7 + k * 5, 15)], 'iron_l')) for k in range(4)]))
    o[63] = S(lambda p: (box(p, 5, 4, 27, 29, 'wood', 3), p.rect(7, 6, 25, 25, 'cloth_b'), p.rect(7, 6, 25, 11, 'white'),
                         p.rect(7, 13, 25, 14, scale(PAL['cloth_b'], 1.3))))
    o[64] = S(lambda p: (p.rect(4, 6, 28, 29, 'stone_d'), p.rect(4, 6, 28, 9, 'stone'), p.rect(9, 13, 23, 29, 'ink'),
                         flame(p, 16, 28, 10, 5, 64)))
    o[65] = S(lambda p: (box(p, 4, 3, 28, 29, 'wood_d', 2), [p.rect(6, y, 26, y + 1, 'wood') for y in (10, 18, 26)],
                         [p.rect(7 + k * 4, 5, 9 + k * 4, 10, c) for k, c in enumerate(('cloth_r', 'cloth_b', 'bone', 'cloth_g', 'gold'))],
                         [p.ellipse(9 + k * 6, 15, 2, 2.5, 'stone_l') for k in range(3)]))
    o[66] = S(lambda p: (box(p, 1, 10, 31, 28, 'wood', 8), p.rect(6, 12, 10, 15, 'gold'), p.ellipse(22, 14, 3, 2, 'bone')))
    o[67] = S(lambda p: (p.rect(8, 24, 24, 30, 'stone_d'), p.ellipse(16, 7, 4, 4, 'stone_l', 0.8),
                         p.poly([(10, 24), (12, 12), (20, 12), (22, 24)], 'stone'), p.line(20, 13, 25, 5, 'stone', 2)))
    o[68] = S(lambda p: (p.rect(15, 2, 17, 30, 'wood_d'), p.rect(8, 2, 24, 4, 'wood'),
                         p.poly([(9, 4), (23, 4), (23, 22), (16, 18), (9, 22)], 'cloth_b'),
                         p.ellipse(16, 11, 3, 3, 'lamp')))
    o[69] = S(lambda p: (p.rect(3, 6, 29, 8, 'wood'), p.rect(3, 24, 29, 27, 'wood'), p.rect(4, 6, 6, 30, 'wood_d'),
                         p.rect(26, 6, 28, 30, 'wood_d'), p.line(10, 4, 10, 26, 'iron_l', 2), p.line(16, 5, 16, 26, 'wood_l'),
                         p.poly([(14, 3), (16, 0), (18, 3), (16, 7)], 'iron_l'), p.line(22, 4, 22, 26, 'wood_l'),
                         p.ellipse(22, 6, 3, 2, 'iron')))
    o[70] = S(lambda p: reeds(p, 70, 14, 'reed', True))
    o[71] = S(lambda p: (reeds(p, 71, 10, 'grass', False, 6, 26, 29, (14, 22)),
                         [p.rect(x, y, x + 3, y + 6, 'peat') for x, y in ((8, 7), (15, 4), (21, 9))]))
    o[72] = S(lambda p: (tree(p, 16, 2, 30, 'leaf_l', 'wood_d', 13, 11, 72),
                         [p.line(x, 10, x + 1, 24, 'leaf') for x in range(5, 28, 3)]))
    o[73] = S(lambda p: (tree(p, 16, 2, 30, (120, 160, 70), 'bone', 10, 10, 73),
                         [p.rect(14, y, 16, y + 1, 'ink') for y in (22, 26)]))
    o[74] = S(lambda p: [(p.rect(x, y, x + 2, y + 3, 'bone'), p.ellipse(x + 1, y, 3, 2, (200, 190, 160), 0.6))
                         for x, y in ((7, 12), (16, 8), (24, 13), (25, 22), (15, 25), (6, 21))])
    o[75] = S(lambda p: (p.rect(9, 14, 23, 27, 'wood'), p.ellipse(16, 14, 7, 3, 'wood_l'), p.ellipse(16, 14, 3, 1.5, 'wood'),
                         p.line(9, 26, 5, 29, 'wood', 2), p.line(22, 26, 27, 29, 'wood', 2)))
    o[76] = S(lambda p: (p.rect(10, 4, 22, 29, 'stone'), p.rect(10, 4, 13, 29, 'stone_l'), p.rect(19, 4, 22, 29, 'stone_d'),
                         p.rect(8, 2, 24, 5, 'stone_l'), p.rect(8, 27, 24, 30, 'stone_d')))
    o[77] = S(lambda p: [rock(p, x, y, r, r * 0.7, 'stone_d', x) for x, y, r in ((10, 20, 6), (20, 22, 7), (15, 14, 5), (24, 14, 3))])
    o[78] = S(lambda p: (p.line(6, 22, 26, 16, 'bone', 2), p.line(8, 14, 24, 26, 'bone', 2), p.ellipse(6, 22, 2, 2, 'bone'),
                         p.ellipse(26, 16, 2, 2, 'bone'), p.ellipse(14, 10, 4, 3.5, 'bone', 0.5), p.put(13, 10, 'ink'), p.put(16, 10, 'ink')))
    o[79] = S(lambda p: (p.poly([(10, 2), (22, 2), (26, 10), (22, 30), (10, 30), (6, 10)], 'wood_d'),
                         p.poly([(11, 4), (21, 4), (24, 10), (21, 28), (11, 28), (8, 10)], 'wood'),
                         p.rect(15, 8, 17, 20, 'wood_d'), p.rect(12, 11, 20, 13, 'wood_d')))
    o[80] = S(lambda p: (box(p, 6, 2, 26, 30, 'stone', 5), p.ellipse(16, 8, 4, 3, 'stone_l'), p.rect(13, 11, 19, 22, 'stone_l'),
                         p.rect(8, 4, 24, 5, 'stone_d')))
    o[81] = S(lambda p: (p.line(10, 29, 14, 18, 'iron_d', 2), p.line(22, 29, 18, 18, 'iron_d', 2), p.line(16, 29, 16, 18, 'iron_d', 2),
                         p.ellipse(16, 17, 9, 3.5, 'iron'), flame(p, 16, 16, 12, 6, 81)))
    o[82] = S(lambda p: ([p.ellipse(x, 4 + k * 4, 1.8, 2.4, 'iron', 0.5) for x in (10, 22) for k in range(6)],
                         p.rect(8, 28, 13, 30, 'iron_d'), p.rect(19, 28, 24, 30, 'iron_d')))
    o[83] = S(lambda p: (p.line(3, 10, 14, 16, 'stone_d'), p.line(14, 16, 12, 28, 'stone_d'), p.line(14, 16, 27, 20, 'stone_d'),
                         p.line(27, 20, 30, 14, 'stone_d')), outline=False)
    o[84] = S(lambda p: (p.ellipse(16, 18, 11, 6, 'water', 0.4), p.rect(10, 16, 15, 17, 'water_l')))
    o[85] = S(lambda p: (p.poly([(8, 30), (14, 6), (16, 2), (18, 8), (24, 30)], (110, 102, 92)),
                         p.line(15, 6, 12, 28, (140, 132, 120))))
    o[86] = S(lambda p: (p.rect(10, 14, 22, 28, 'char'), p.ellipse(16, 14, 6, 2.5, 'ash'), p.put(13, 20, 'ember'),
                         p.put(19, 24, 'ember'), p.line(21, 16, 26, 8, 'char', 2)))
    o[87] = S(lambda p: (p.ellipse(16, 22, 11, 6, 'ash', 0.6), p.ellipse(14, 20, 6, 3, 'ash_l'), p.put(18, 22, 'ember')))
    o[88] = S(lambda p: (p.line(4, 24, 28, 10, 'char', 4), p.line(6, 23, 26, 12, (60, 44, 36)), p.put(14, 18, 'ember')))
    o[89] = S(lambda p: (p.line(5, 22, 27, 20, 'wood_d', 6), p.ellipse(27, 20, 3, 3, 'wood'), p.rect(10, 19, 20, 21, 'ember'),
                         p.put(14, 19, 'fire_l'), p.line(15, 15, 17, 6, 'ash_l')))
    o[90] = S(lambda p: (rock(p, 16, 20, 11, 8, 'ash', 90), p.rect(11, 21, 21, 23, 'char')))
    o[91] = S(lambda p: [(p.rect(x, 6, x + 5, 30, 'wood'), p.rect(x, 6, x + 1, 30, 'wood_l'),
                          p.poly([(x, 6), (x + 2.5, 1), (x + 5, 6)], 'wood_l')) for x in range(1, 30, 6)])
    o[92] = S(lambda p: (p.rect(9, 10, 12, 30, 'wood_d'), p.rect(20, 10, 23, 30, 'wood_d'), p.line(10, 28, 22, 14, 'wood_d'),
                         box(p, 6, 4, 26, 12, 'wood', 3), lantern(p, 16, 12)))
    o[93] = S(lambda p: (p.rect(2, 18, 30, 22, 'wood_d'), reeds(p, 93, 18, 'reed', False, 3, 28, 28, (12, 20)),
                         p.rect(2, 18, 30, 20, 'reed_d')))
    o[94] = S(lambda p: (p.frame(2, 2, 30, 30, 'lamp'), p.line(9, 26, 23, 20, 'wood', 2), p.line(9, 20, 23, 26, 'wood', 2),
                         flame(p, 16, 22, 12, 5, 94)))
    o[95] = S(lambda p: (p.ellipse(16, 16, 12, 12, 'magic'), p.ellipse(16, 16, 10, 10, None),
                         p.poly([(16, 6), (19, 16), (16, 26), (13, 16)], 'magic_l'), p.rect(10, 15, 22, 17, 'magic_l')))
    o[222] = S(lambda p: ([rock(p, 16 + 10 * math.cos(a * 0.785), 21 + 5 * math.sin(a * 0.785), 2.5, 2, 'stone', a)
                           for a in range(8)], p.line(10, 24, 22, 19, 'wood', 2), p.line(10, 19, 22, 24, 'wood', 2),
                          flame(p, 16, 22, 13, 5, 222)))
    o[223] = S(lambda p: ([p.line(16, 16, 16 + 15 * math.cos(a * 0.785), 16 + 15 * math.sin(a * 0.785), 'white')
                           for a in range(8)],
                          [p.put(int(16 + rr * math.cos(t / 10.0)), int(16 + rr * math.sin(t / 10.0)), 'white')
                           for rr in (4, 8, 12) for t in range(63)]), outline=False)
    for k in range(3):
        o[96 + k] = blood(96 + k, 3 + k)
    o[99] = S(lambda p: (p.poly([(4, 28), (14, 6), (24, 28)], 'peat_l'), p.line(14, 6, 10, 28, 'peat'),
                         p.rect(12, 20, 17, 28, 'ink'), p.line(14, 6, 12, 1, 'wood_d'), p.line(14, 6, 18, 1, 'wood_d'),
                         p.line(20, 27, 30, 24, 'wood', 2), flame(p, 27, 26, 7, 3, 99), p.ellipse(6, 6, 2.5, 2.5, 'bone')))
    o[100] = S(lambda p: (p.rect(5, 5, 27, 27, 'iron_d'), [p.rect(x, 7, x + 2, 25, 'iron_l') for x in range(8, 26, 4)],
                          p.rect(7, 7, 25, 8, 'iron'), p.rect(7, 24, 25, 25, 'iron')))
    o[101] = S(lambda p: (box(p, 9, 20, 23, 29, 'stone', 3), p.line(16, 22, 23, 8, 'wood', 2), p.ellipse(23, 7, 2.5, 2.5, 'cloth_r')))
    o[102] = S(lambda p: (p.ellipse(16, 17, 12, 10, 'stone', 0.6), p.ellipse(16, 17, 8, 6.5, 'ink'),
                          p.ellipse(16, 19, 6, 3, 'water_d')))
    for k, shut in ((103, True), (104, False)):
        def gate(p, shut=shut):
            p.rect(2, 2, 30, 30, 'glass')
            p.rect(2, 2, 5, 30, 'glass_l')
            p.poly([(7, 30), (7, 10), (16, 4), (25, 10), (25, 30)], 'ink' if not shut else (40, 36, 56))
            if shut:
                for x in range(9, 25, 4):
                    p.rect(x, 9, x + 2, 30, 'iron')
                p.rect(7, 18, 25, 20, 'iron')
            else:
                p.poly([(9, 30), (9, 12), (16, 7), (23, 12), (23, 30)], (60, 30, 110))
                for y in range(12, 30, 3):
                    p.rect(11, y, 21, y + 1, (140, 100, 220))
                p.ellipse(16, 18, 3, 5, 'magic_l')
        o[k] = S(gate)
    o[105] = S(lambda p: (p.poly([(8, 29), (12, 8), (17, 2), (20, 14), (25, 29)], 'glass'),
                          p.line(13, 9, 16, 28, 'glass_l'), p.put(17, 4, 'magic_l')))
    o[106] = S(lambda p: (p.rect(4, 6, 28, 27, 'reed'), [p.rect(4, y, 28, y + 1, 'reed_d') for y in range(8, 27, 3)],
                          [p.rect(x, 6, x + 1, 27, 'reed_l') for x in (8, 16, 24)]), outline=True)
    o[107] = S(lambda p: [p.ellipse(x, y, 4, 3.5, 'wood', 0.5) or p.ellipse(x, y, 1.5, 1.2, 'wood_l')
                          for x, y in ((9, 24), (17, 24), (25, 24), (13, 18), (21, 18), (17, 12))])
    o[108] = S(lambda p: (p.rect(14, 24, 18, 30, 'wood_d'), [p.ellipse(16, 10 + k * 3.5, 7 - abs(k - 2), 2.5, 'cloth_y', 0.5)
                                                             for k in range(5)], p.ellipse(16, 20, 2, 1.5, 'ink'),
                          p.put(24, 8, 'lamp'), p.put(6, 13, 'lamp')))
    o[109] = S(lambda p: (box(p, 4, 12, 28, 29, 'wood', 6), p.poly([(2, 14), (16, 3), (30, 14)], 'reed'),
                          p.rect(13, 22, 19, 29, 'ink'), p.ellipse(23, 21, 2, 2, 'white')))
    o[110] = S(lambda p: (box(p, 2, 12, 30, 26, 'wood', 5), p.rect(5, 14, 27, 19, 'water')))
    o[111] = S(lambda p: (p.ellipse(16, 17, 13, 11, 'stone', 0.7), p.ellipse(16, 17, 3, 3, 'ink'),
                          [p.line(16, 17, 16 + 12 * math.cos(a), 17 + 10 * math.sin(a), 'stone_d') for a in (0.3, 1.9, 3.5, 5.1)]))
    o[112] = S(lambda p: (p.poly([(1, 14), (31, 14), (26, 26), (6, 26)], 'wood'), p.rect(4, 14, 28, 17, 'wood_d'),
                          p.rect(2, 13, 30, 14, 'wood_l'), p.line(10, 15, 25, 4, 'wood_l'), p.rect(12, 18, 20, 19, 'wood_d')))
    o[113] = S(lambda p: (p.rect(15, 6, 17, 26, 'iron'), p.rect(10, 9, 22, 11, 'iron'), p.ellipse(16, 5, 3, 3, 'iron'),
                          p.ellipse(16, 5, 1.2, 1.2, None), p.line(6, 20, 16, 27, 'iron', 2), p.line(26, 20, 16, 27, 'iron', 2),
                          p.poly([(4, 17), (8, 20), (5, 22)], 'iron'), p.poly([(28, 17), (24, 20), (27, 22)], 'iron')))
    o[114] = S(lambda p: (p.rect(15, 12, 17, 30, 'lamp'), p.frame(5, 4, 27, 14, 'lamp'), p.rect(15, 6, 17, 12, 'lamp')))
    o[115] = S(lambda p: (p.rect(15, 10, 18, 30, 'wood_d'), p.poly([(3, 5), (24, 5), (29, 9), (24, 13), (3, 13)], 'wood'),
                          p.rect(6, 8, 22, 9, 'wood_d'), p.rect(6, 10, 17, 11, 'wood_d')))
    o[116] = S(lambda p: (p.rect(6, 12, 8, 30, 'wood_d'), p.rect(24, 12, 26, 30, 'wood_d'), box(p, 4, 4, 28, 22, 'wood', 2),
                          p.rect(7, 6, 15, 15, 'bone'), p.rect(17, 8, 25, 18, 'white'), p.put(11, 6, 'cloth_r'), p.put(21, 8, 'cloth_r'),
                          [p.rect(18, y, 24, y + 1, 'stone_d') for y in (11, 13, 15)]))
    o[117] = S(lambda p: (p.poly([(10, 30), (11, 6), (16, 2), (21, 6), (22, 30)], 'stone'), p.rect(10, 6, 13, 30, 'stone_l'),
                          p.line(14, 12, 18, 12, 'stone_d'), p.line(16, 10, 16, 20, 'stone_d')))
    o[118] = S(lambda p: (p.rect(12, 3, 20, 30, 'wood'), p.rect(12, 3, 14, 30, 'wood_l'), p.ellipse(16, 8, 3, 3, 'wood_d'),
                          p.put(15, 7, 'lamp'), p.put(17, 7, 'lamp'), [p.rect(13, y, 19, y + 1, 'wood_d') for y in (14, 19, 24)]))
    o[119] = S(lambda p: (p.poly([(8, 30), (9, 8), (16, 3), (23, 8), (24, 30)], 'stone_d'), p.rect(9, 8, 12, 30, 'stone'),
                          p.line(16, 9, 16, 24, 'glow'), p.line(12, 13, 20, 19, 'glow'), p.line(20, 13, 12, 19, 'glow')))
    o[120] = S(lambda p: (p.ellipse(16, 21, 13, 8, 'grass_d', 0.6), p.rect(14, 6, 18, 20, 'stone'), p.rect(10, 9, 22, 12, 'stone')))
    o[121] = S(lambda p: tree(p, 16, 1, 30, 'leaf', 'wood_d', 14, 11, 121))
    o[122] = S(lambda p: tree(p, 16, 2, 30, 'leaf_l', (90, 80, 70), 9, 12, 122))
    o[123] = S(lambda p: tree(p, 16, 4, 30, (76, 104, 52), 'wood_d', 11, 9, 123, (200, 40, 40)))
    o[124] = S(lambda p: tree(p, 16, 2, 30, 'leaf', 'wood_d', 12, 10, 124, (220, 60, 40)))
    o[133] = S(lambda p: (box(p, 8, 14, 24, 30, 'stone', 4), p.rect(6, 12, 26, 15, 'stone_l')))
    o[134] = S(lambda p: (p.rect(6, 8, 9, 30, 'wood_d'), p.line(7, 8, 28, 4, 'wood', 2), p.line(7, 20, 20, 6, 'wood_d'),
                          p.line(27, 5, 27, 20, 'reed_l'), p.rect(24, 20, 30, 25, 'wood'), p.rect(3, 27, 12, 30, 'stone')))
    o[135] = S(lambda p: (p.rect(3, 4, 5, 30, 'wood_d'), p.rect(27, 4, 29, 30, 'wood_d'), p.rect(3, 4, 29, 6, 'wood'),
                          [p.line(x, 6, x, 26, 'reed_l') for x in range(6, 27, 4)],
                          [p.line(5, y, 27, y, 'reed_l') for y in range(9, 27, 4)]))
    for k in range(10):  # plank walkways: along, across, crossings and ends
        def walk(p, k=k):
            across = k % 2 == 1
            for i in range(4):
                a, b = 2 + i * 7, 8 + i * 7
                if across:
                    p.rect(a, 0, b, CELL, scale(PAL['wood'], 0.9 + 0.08 * ((i + k) % 3)))
                else:
                    p.rect(0, a, CELL, b, scale(PAL['wood'], 0.9 + 0.08 * ((i + k) % 3)))
            if k >= 2:
                p.rect(0, 0, 3, 3, 'wood_d')
                p.rect(29, 0, 32, 3, 'wood_d')
                p.rect(0, 29, 3, 32, 'wood_d')
                p.rect(29, 29, 32, 32, 'wood_d')
            if k >= 6:
                lantern(p, 4, 3)
        o[136 + k] = S(walk, outline=False)
    o[152] = S(lambda p: (box(p, 5, 14, 27, 29, 'stone', 5), reeds(p, 152, 10, 'reed', True, 7, 25, 15, (6, 12)),
                          p.ellipse(16, 17, 3, 2, 'glow')))
    o[167] = S(lambda p: (box(p, 5, 14, 27, 29, 'glass', 5), p.poly([(12, 14), (16, 2), (20, 14)], 'glass_l'),
                          p.put(16, 6, 'magic_l')))
    o[168] = stairs(True, ladder=True)
    o[169] = stairs(False, ladder=True)
    o[178] = S(lambda p: conifer(p, 16, 1, 30, 'leaf_d', 12))
    o[190] = S(lambda p: tree(p, 16, 6, 30, (98, 130, 64), 'wood', 11, 9, 190, (150, 110, 60)))
    o[191] = S(lambda p: tree(p, 16, 4, 30, (70, 110, 60), 'wood_d', 12, 10, 191, (40, 30, 60)))
    o[192] = S(lambda p: [p.line(16, 28, 16 + 13 * math.cos(a), 28 - 14 * math.sin(a), 'leaf_l', 2)
                          for a in (0.3, 0.8, 1.3, 1.8, 2.4, 2.9)])
    o[193] = S(lambda p: (p.line(3, 22, 28, 16, 'wood', 6), p.line(3, 20, 28, 14, 'wood_l'), p.ellipse(28, 16, 3, 3.5, 'wood_l'),
                          p.ellipse(28, 16, 1.5, 1.5, 'wood_d'), p.ellipse(10, 20, 3, 1.5, 'moss')))
    o[194] = S(lambda p: [p.ellipse(x, y, 7, 6, 'leaf_d', 0.7) for x, y in ((9, 20), (22, 20), (16, 13), (15, 24))])
    o[195] = S(lambda p: ([p.ellipse(x, y, 6, 5, (70, 80, 44), 0.7) for x, y in ((10, 20), (22, 21), (16, 14))],
                          [p.put(x, y, (60, 20, 60)) for x, y in ((9, 17), (20, 18), (15, 12), (24, 23), (12, 23))]))
    o[196] = S(lambda p: (rock(p, 16, 19, 12, 9, 'stone', 196), p.ellipse(13, 13, 8, 4, 'moss', 0.5)))
    o[197] = S(lambda p: [(p.rect(x - 1, y, x + 1, y + 5, 'bone'), p.ellipse(x, y, 4, 2.5, 'cloth_r', 0.6), p.put(x - 1, y - 1, 'white'))
                          for x, y in ((10, 16), (20, 13), (16, 22))])
    o[198] = S(lambda p: (p.ellipse(16, 18, 13, 9, 'water_d', 0.5), p.rect(9, 15, 15, 16, 'water_l'),
                          p.ellipse(22, 21, 3, 1.5, 'leaf_l')))
    for k in range(21):
        o[199 + k] = lode(k // 3, k % 3)
    o[220] = S(lambda p: (p.rect(6, 8, 26, 30, 'stone_d'), p.rect(6, 8, 26, 11, 'stone'), p.rect(12, 2, 20, 8, 'stone_d'),
                          p.rect(11, 17, 21, 27, 'ink'), flame(p, 16, 26, 7, 4, 220), p.rect(11, 16, 21, 17, 'stone_l')))
    o[221] = S(lambda p: (p.poly([(3, 10), (24, 10), (29, 13), (24, 16), (20, 16), (19, 22), (11, 22), (10, 16), (6, 16)], 'iron'),
                          p.rect(4, 10, 24, 11, 'iron_l'), p.rect(8, 22, 22, 28, 'wood_d')))
    return o


def make_objects():
    sheet = Sheet(512, 512)
    for index, cell in object_cells().items():
        sheet.place(index, cell)
    big = Pic(64, 64)
    hut(big)
    sheet.place_block(125, big, 2)
    big = Pic(64, 64)
    boulders(big)
    sheet.place_block(129, big, 2)
    big = Pic(64, 96)
    great_oak(big, 64, 96, 'leaf', 170)
    sheet.place_block(170, big, 2)
    big = Pic(32, 64)
    conifer(big, 16, 1, 62, 'leaf_d', 14)
    big.outline()
    sheet.place_block(176, big, 1)
    big = Pic(96, 96)
    great_oak(big, 96, 96, (40, 78, 44), 179)
    sheet.place_block(179, big, 3)
    big = Pic(64, 32)
    conifer(big, 16, 1, 30, (40, 76, 48), 12)
    conifer(big, 46, 3, 30, (44, 84, 52), 11)
    big.outline()
    sheet.place_block(188, big, 2)
    return sheet.pic


# ---------------------------------------------------------------------------------------------
# Weapons are described along an axis from the butt (t = 0) to the tip (t = 1), with s the sideways
# offset in pixels, so one description draws both the diagonal inventory picture and the upright
# weapon in the hero's hand.

WEAPONS = {
    'sword': [('pole', 0.0, 0.2, 2, 'wood_d'), ('ball', 0.0, 1.5, 'brass'), ('pole', 0.19, 0.24, 9, 'brass'),
              ('blade', 0.24, 1.0, 3.5, 0.5, 'iron_l'), ('pole', 0.26, 0.85, 1, 'iron')],
    'broadsword': [('pole', 0.0, 0.2, 2, 'wood_d'), ('ball', 0.0, 2, 'iron'), ('pole', 0.18, 0.23, 11, 'iron'),
                   ('blade', 0.23, 1.0, 5, 1, 'iron_l'), ('pole', 0.25, 0.9, 1, 'iron')],
    'heronsword': [('pole', 0.0, 0.2, 2, 'cloth_b'), ('ball', 0.0, 2, 'gold'), ('poly', [(0.19, -6), (0.24, -2), (0.24, 2), (0.19, 6), (0.22, 0)], 'gold'),
                   ('blade', 0.24, 1.0, 3.5, 0.5, 'ice_l'), ('pole', 0.26, 0.85, 1, 'iron_l')],
    'falchion': [('pole', 0.0, 0.2, 2, 'wood_d'), ('pole', 0.19, 0.23, 8, 'iron'),
                 ('poly', [(0.23, -1.5), (0.8, -2), (1.0, 0), (0.85, 4), (0.23, 2)], 'iron_l')],
    'knife': [('pole', 0.0, 0.35, 2.5, 'wood'), ('pole', 0.34, 0.38, 6, 'iron'), ('blade', 0.38, 0.75, 3, 0.3, 'iron_l')],
    'silverknife': [('pole', 0.0, 0.35, 2.5, 'bone'), ('pole', 0.34, 0.38, 6, 'iron_l'), ('blade', 0.38, 0.78, 3.2, 0.3, 'white')],
    'reedknife': [('pole', 0.0, 0.35, 2.5, 'reed'), ('poly', [(0.36, -1.5), (0.7, -2.5), (0.78, 0), (0.6, 2), (0.36, 1.5)], 'iron_l')],
    'stiletto': [('pole', 0.0, 0.3, 2, 'wood_d'), ('pole', 0.3, 0.33, 6, 'iron'), ('blade', 0.33, 0.85, 1.8, 0.2, 'iron_l')],
    'hookknife': [('pole', 0.0, 0.35, 2.5, 'wood'), ('poly', [(0.36, -1.5), (0.72, -1.5), (0.78, 3), (0.7, 3), (0.66, 1), (0.36, 1.5)], 'iron_l')],
    'cleaver': [('pole', 0.0, 0.35, 2.5, 'wood_d'), ('poly', [(0.35, -1), (0.75, -1), (0.75, 7), (0.35, 6)], 'iron_l')],
    'throwknife': [('blade', 0.15, 0.3, 3, 3, 'iron'), ('ball', 0.15, 1.5, 'iron'), ('blade', 0.3, 0.7, 3, 0.2, 'iron_l')],
    'axe': [('pole', 0.0, 0.95, 2.5, 'wood'), ('poly', [(0.7, 1), (0.65, 7), (0.95, 8), (0.9, 1)], 'iron_l')],
    'beardaxe': [('pole', 0.0, 0.97, 2.5, 'wood_d'), ('poly', [(0.78, 1), (0.5, 7), (0.62, 9), (1.0, 9), (0.95, 1)], 'iron_l')],
    'throwaxe': [('pole', 0.1, 0.75, 2.5, 'wood'), ('poly', [(0.55, 1), (0.5, 6), (0.75, 7), (0.72, 1)], 'iron_l')],
    'billhook': [('pole', 0.0, 0.45, 2.5, 'wood'), ('poly', [(0.45, -1.5), (0.85, -1.5), (0.95, 1), (0.88, 5), (0.8, 3), (0.8, 1.5), (0.45, 1.5)], 'iron_l')],
    'pick': [('pole', 0.0, 0.92, 2.5, 'wood'), ('poly', [(0.85, -9), (0.95, -3), (0.95, 3), (0.85, 9), (0.88, 0)], 'iron')],
    'cudgel': [('blade', 0.0, 0.95, 2.5, 5, 'wood'), ('ball', 0.95, 2.5, 'wood')],
    'club': [('blade', 0.0, 0.95, 3, 7, 'wood_d'), ('ball', 0.93, 3.5, 'wood_d'), ('ball', 0.8, 1, 'wood')],
    'mace': [('pole', 0.0, 0.8, 2.5, 'wood_d'), ('ball', 0.86, 4, 'iron'), ('poly', [(0.76, -5), (0.96, -5), (0.96, 5), (0.76, 5)], 'iron_d')],
    'morningstar': [('pole', 0.0, 0.8, 2.5, 'wood_d'), ('spikes', 0.86, 4, 'iron_l'), ('ball', 0.86, 4, 'iron')],
    'maul': [('pole', 0.0, 0.8, 2.5, 'wood'), ('poly', [(0.76, -7), (1.0, -7), (1.0, 7), (0.76, 7)], 'iron')],
    'hammer': [('pole', 0.0, 0.8, 2.5, 'wood'), ('poly', [(0.78, -6), (0.95, -6), (0.95, 5), (0.78, 5)], 'iron_d'),
               ('poly', [(0.8, -5), (0.93, -5), (0.93, -2), (0.8, -2)], 'iron_l')],
    'flail': [('pole', 0.0, 0.5, 2.5, 'wood_d'), ('pole', 0.5, 0.7, 1, 'iron_l'), ('spikes', 0.82, 3.5, 'iron_l'), ('ball', 0.82, 3.5, 'iron')],
    'bow': [('arc', 0.0, 1.0, 7, 2.5, 'wood'), ('pole', 0.02, 0.98, 0.8, 'bone')],
    'longbow': [('arc', 0.0, 1.0, 6, 2.5, 'wood_l'), ('pole', 0.0, 1.0, 0.8, 'bone')],
    'shortbow': [('arc', 0.15, 0.85, 6, 2.2, 'wood_d'), ('pole', 0.16, 0.84, 0.8, 'bone')],
    'sling': [('pole', 0.15, 0.7, 0.8, 'reed_d'), ('ball', 0.72, 3, 'peat_l'), ('ball', 0.72, 1.5, 'stone')],
    'heavysling': [('pole', 0.1, 0.7, 1.2, 'peat'), ('ball', 0.74, 3.5, 'peat_l'), ('ball', 0.74, 2, 'stone')],
    'crossbow': [('pole', 0.0, 0.85, 3, 'wood'), ('arc', 0.65, 0.65, 0, 0, 'wood'), ('poly', [(0.72, -10), (0.78, -10), (0.78, 10), (0.72, 10)], 'iron'),
                 ('pole', 0.6, 0.75, 0.8, 'bone')],
    'dart': [('pole', 0.3, 0.85, 1.2, 'wood'), ('blade', 0.85, 1.0, 3, 0, 'iron_l'), ('poly', [(0.3, -3), (0.4, 0), (0.3, 3)], 'cloth_r')],
    'javelin': [('pole', 0.0, 0.85, 1.5, 'wood_l'), ('blade', 0.85, 1.0, 3, 0, 'iron_l')],
    'spear': [('pole', 0.0, 0.82, 2, 'wood'), ('poly', [(0.82, -1), (1.0, -4), (0.92, 0), (1.0, 4), (0.82, 1)], 'iron_l'), ('pole', 0.95, 1.0, 1, 'iron_l')],
    'pike': [('pole', 0.0, 0.85, 2, 'wood_d'), ('blade', 0.82, 1.0, 4, 0, 'iron_l')],
    'halberd': [('pole', 0.0, 1.0, 2, 'wood_d'), ('poly', [(0.7, 1), (0.68, 8), (0.9, 8), (0.85, 1)], 'iron_l'),
                ('poly', [(0.75, -1), (0.8, -4), (0.82, -1)], 'iron'), ('blade', 0.88, 1.0, 3, 0, 'iron_l')],
    'scythe': [('pole', 0.0, 1.0, 2, 'wood'), ('poly', [(0.9, 1), (0.95, 5), (0.85, 11), (0.7, 14), (0.8, 8), (0.86, 2)], 'iron_l')],
    'staff': [('pole', 0.0, 1.0, 2.5, 'wood'), ('ball', 1.0, 2, 'wood_l')],
    'ironstaff': [('pole', 0.0, 1.0, 2.5, 'wood_d'), ('pole', 0.0, 0.1, 3.5, 'iron'), ('pole', 0.9, 1.0, 3.5, 'iron')],
    'pot': [('ball', 0.5, 6, 'mud'), ('ball', 0.56, 2, 'gas'), ('pole', 0.66, 0.72, 5, 'peat_d')],
}


def draw_weapon(pic, name, a, b):
    ax, ay = a
    bx, by = b
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = -uy, ux

    def at(t, s):
        return (ax + (bx - ax) * t + nx * s, ay + (by - ay) * t + ny * s)

    for part in WEAPONS[name]:
        kind = part[0]
        if kind == 'pole':
            _, t0, t1, w, c = part
            pic.poly([at(t0, -w / 2.0), at(t1, -w / 2.0), at(t1, w / 2.0), at(t0, w / 2.0)], c)
        elif kind == 'blade':
            _, t0, t1, w0, w1, c = part
            pic.poly([at(t0, -w0 / 2.0), at(t1, -w1 / 2.0 - 0.01), at(t1, w1 / 2.0 + 0.01), at(t0, w0 / 2.0)], c)
        elif kind == 'poly':
            pic.poly([at(t, s) for t, s in part[1]], part[2])
        elif kind == 'ball':
            x, y = at(part[1], 0)
            pic.ellipse(x, y, part[2], part[2], part[3], 0.7)
        elif kind == 'spikes':
            x, y = at(part[1], 0)
            for k in range(8):
                an = k * math.pi / 4
                pic.line(x, y, x + (part[2] + 2.5) * math.cos(an), y + (part[2] + 2.5) * math.sin(an), part[3])
        elif kind == 'arc':
            _, t0, t1, bend, w, c = part
            if bend == 0:
                continue
            n = 24
            prev = None
            for i in range(n + 1):
                t = t0 + (t1 - t0) * i / float(n)
                s = bend * math.sin(math.pi * (t - t0) / (t1 - t0))
                pt = at(t, s)
                if prev:
                    pic.line(prev[0], prev[1], pt[0], pt[1], c, w)
                prev = pt


# Shields, helms and armour: (drawer kind, main colour, trim colour).
SHIELDS = {38: ('round', 'reed', 'reed_d'), 39: ('round', 'wood', 'iron'), 40: ('tower', 'cloth_b', 'iron'),
           66: ('buckler', 'iron', 'iron_l'), 67: ('kite', 'cloth_r', 'brass'), 71: ('tower', 'wood', 'wood_d')}
HELMS = {50: ('cap', 'peat_l', 'peat'), 51: ('helm', 'iron', 'iron_l'), 56: ('hood', (150, 120, 90), 'white'),
         57: ('crest', 'iron_l', 'cloth_r'), 61: ('cap', 'moss', 'iron_l'), 62: ('pot', 'iron_d', 'iron')}
ARMOUR = {52: ('jerkin', (168, 150, 110), (120, 104, 76)), 53: ('coat', 'peat_l', 'peat'), 54: ('mail', 'iron', 'iron_l'),
          55: ('scale', (110, 120, 90), 'iron_l'), 58: ('vest', (70, 96, 92), (110, 140, 130)), 59: ('brig', 'cloth_r', 'brass'),
          60: ('cloak', 'reed', 'reed_d'), 63: ('jerkin', 'bone', (160, 150, 120))}


def draw_shield(p, kind, c, trim, cx, cy, size=1.0):
    if kind == 'round':
        p.ellipse(cx, cy, 6 * size, 6.5 * size, trim)
        p.ellipse(cx, cy, 5 * size, 5.5 * size, c, 0.6)
        p.ellipse(cx, cy, 1.5 * size, 1.5 * size, 'iron_l')
        if c == 'reed':
            for k in range(-2, 3):
                p.line(cx + k * 2 * size, cy - 4 * size, cx + k * 2 * size, cy + 4 * size, 'reed_d')
    elif kind == 'buckler':
        p.ellipse(cx, cy, 4 * size, 4 * size, trim, 0.6)
        p.ellipse(cx, cy, 2 * size, 2 * size, c)
    elif kind == 'tower':
        p.rect(cx - 5 * size, cy - 9 * size, cx + 5 * size, cy + 9 * size, trim)
        p.rect(cx - 4 * size, cy - 8 * size, cx + 4 * size, cy + 8 * size, c)
        p.rect(cx - 1 * size, cy - 8 * size, cx + 1 * size, cy + 8 * size, trim)
    else:
        p.poly([(cx - 6 * size, cy - 7 * size), (cx + 6 * size, cy - 7 * size), (cx + 5 * size, cy + 2 * size),
                (cx, cy + 9 * size), (cx - 5 * size, cy + 2 * size)], trim)
        p.poly([(cx - 5 * size, cy - 6 * size), (cx + 5 * size, cy - 6 * size), (cx + 4 * size, cy + 2 * size),
                (cx, cy + 7.5 * size), (cx - 4 * size, cy + 2 * size)], c)
        p.rect(cx - 1, cy - 6 * size, cx + 1, cy + 6 * size, trim)


def draw_helm(p, kind, c, trim, cx, top, size=1.0, female=False):
    """A helm whose rim sits just above the eyes when top is the head's top row minus one."""
    s = size
    if kind == 'hood':
        p.ellipse(cx, top + 6 * s, 6 * s, 6.5 * s, c, 0.5)
        p.ellipse(cx, top + 7.5 * s, 3.8 * s, 4 * s, None)
        p.rect(cx - 6 * s, top + 11 * s, cx + 6 * s, top + 13 * s, trim)
        return
    p.ellipse(cx, top + 4 * s, 5.5 * s, 4.2 * s, c, 0.7)
    p.rect(cx - 5.5 * s, top + 4 * s, cx + 5.5 * s, top + 6 * s, trim)
    if kind == 'helm':
        p.rect(cx - 1 * s, top + 4 * s, cx + 1 * s, top + 9 * s, trim)
    elif kind == 'crest':
        p.poly([(cx - 1, top - 3 * s), (cx + 6 * s, top), (cx + 1, top + 2 * s)], trim)
    elif kind == 'pot':
        p.rect(cx - 7 * s, top + 5 * s, cx + 7 * s, top + 7 * s, c)
    elif kind == 'cap':
        p.ellipse(cx + 2 * s, top + 1 * s, 1.5 * s, 1.5 * s, trim)
    if female:
        p.rect(cx - 6 * s, top + 6 * s, cx - 4 * s, top + 13 * s, 'hair_l')
        p.rect(cx + 4 * s, top + 6 * s, cx + 6 * s, top + 13 * s, 'hair_l')


def draw_armour(p, kind, c, trim, female=False, icon=False):
    # Drawn over the figure's torso (x 11-21, y 13-23; a female figure is narrower and wears it longer).
    x0, x1 = (12, 20) if female else (11, 21)
    y1 = 25 if female else 23
    if icon:
        x0, x1, y1 = 7, 25, 27
    top = 6 if icon else 13
    if kind == 'cloak':
        p.poly([(x0 - 2, top), (x1 + 2, top), (x1 + 4, y1 + 3), (x0 - 4, y1 + 3)], c)
        for x in range(x0 - 2, x1 + 3, 2):
            p.line(x, top + 1, x + (x - 16) // 4, y1 + 2, trim)
        p.rect(15, top, 17, top + 2, 'brass')
        return
    sleeve = 3 if icon else 2
    p.rect(x0, top, x1, y1, c)
    p.rect(x0 - sleeve, top, x0, top + (9 if kind in ('mail', 'scale', 'coat', 'jerkin') else 3), c)
    p.rect(x1, top, x1 + sleeve, top + (9 if kind in ('mail', 'scale', 'coat', 'jerkin') else 3), c)
    if kind == 'mail':
        for y in range(top + 1, y1, 2):
            for x in range(x0 + (y % 4) // 2, x1, 2):
                p.put(x, y, trim)
    elif kind == 'scale':
        for y in range(top + 1, y1, 3):
            for x in range(x0 + (y % 2), x1, 3):
                p.rect(x, y, x + 2, y + 2, trim)
                p.put(x, y + 2, scale(col(c), 0.7))
    elif kind == 'brig':
        for y in range(top + 2, y1, 3):
            for x in range(x0 + 1, x1, 3):
                p.put(x, y, trim)
    elif kind in ('jerkin', 'vest'):
        for y in range(top + 2, y1, 3):
            p.rect(x0, y, x1, y + 1, trim)
    elif kind == 'coat':
        p.rect(15, top, 17, y1, trim)
        p.rect(x0, y1 - 3, x1, y1 - 2, trim)
    p.rect(x0, top, x1, top + 1, scale(col(c), 1.25))
    if kind != 'vest':
        p.rect(x0, y1 - 1, x1, y1, scale(col(c), 0.7))


# ---------------------------------------------------------------------------------------------
# Creatures. A person faces the viewer: head about (16, 8), torso x 11-21 and y 13-23, legs below,
# the right hand (on the picture's right) at about (24, 21).

def humanoid(p, skin='skin', hair='hair', shirt='cloth_g', legs='peat', boots='peat_d', female=False,
             beard=None, hat=None, cape=None, eyes='ink', big=False, item=None, apron=None, hunch=0, thin=False):
    w = 2 if big else (-1 if thin else 0)
    if cape:
        p.poly([(10 - w, 13), (22 + w, 13), (25 + w, 29), (7 - w, 29)], scale(col(cape), 0.8))
    # Legs and boots.
    if female:
        p.poly([(12, 22), (20, 22), (22, 28), (10, 28)], legs)
        p.rect(12, 28, 15, 30, boots)
        p.rect(17, 28, 20, 30, boots)
    else:
        p.rect(12 - w, 22, 15, 28, legs)
        p.rect(17, 22, 20 + w, 28, legs)
        p.rect(11 - w, 28, 15, 30, boots)
        p.rect(17, 28, 21 + w, 30, boots)
    # Torso and arms.
    x0, x1 = (12, 20) if female else (11 - w, 21 + w)
    p.rect(x0, 13 + hunch, x1, 23, shirt)
    p.rect(x0, 13 + hunch, x1, 14 + hunch, scale(col(shirt), 1.2))
    p.rect(x0 - 3, 14 + hunch, x0, 22, scale(col(shirt), 0.85))
    p.rect(x1, 14 + hunch, x1 + 3, 22, scale(col(shirt), 0.85))
    p.rect(x0 - 3, 21, x0, 23, skin)
    p.rect(x1, 21, x1 + 3, 23, skin)
    p.rect(x0, 21, x1, 22, scale(col(shirt), 0.6))
    if apron:
        p.rect(x0 + 1, 16, x1 - 1, 26, apron)
    # Head.
    hy = 8 + hunch
    p.ellipse(16, hy, 4.5, 5, skin, 0.5)
    p.rect(13, hy - 5, 20, hy - 2, hair)
    if female:
        p.rect(11, hy - 3, 13, hy + 6, hair)
        p.rect(19, hy - 3, 21, hy + 6, hair)
    p.put(14, hy, eyes)
    p.put(18, hy, eyes)
    if beard:
        p.rect(13, hy + 2, 20, hy + 5, beard)
    if hat == 'wide':
        p.rect(9, hy - 4, 24, hy - 2, 'peat_d')
        p.rect(12, hy - 8, 21, hy - 3, 'peat_d')
    elif hat == 'hood':
        p.ellipse(16, hy - 1, 6, 6, scale(col(cape or shirt), 0.8))
        p.ellipse(16, hy + 1, 3.5, 4, skin)
        p.put(14, hy, eyes)
        p.put(18, hy, eyes)
    elif hat == 'cap':
        p.rect(12, hy - 6, 21, hy - 3, 'cloth_p')
        p.rect(19, hy - 7, 21, hy - 5, 'gold')
    if item:
        draw_weapon(p, item, (23, 26), (23, 1))


HERO_BODIES = {
    'male': dict(shirt=(112, 124, 80), legs=(96, 76, 54), hair='hair', beard=None),
    'female': dict(shirt=(104, 112, 80), legs=(96, 76, 54), hair='hair_l', female=True),
}


def frozen(pic):
    out = Pic(pic.w, pic.h)
    out.p = [mix(v, PAL['ice'], 0.55) if v is not None else None for v in pic.p]
    r = Rnd(7)
    for _ in range(14):
        x, y = r.int(6, 26), r.int(4, 28)
        if out.get(x, y) is not None:
            out.put(x, y, 'ice_l')
    return out


def burning_overlay(seed=17):
    pic = Pic(CELL, CELL)
    flame(pic, 10, 30, 14, 4, seed)
    flame(pic, 22, 30, 18, 5, seed + 1)
    flame(pic, 16, 24, 12, 3, seed + 2)
    return pic


def burning(pic, seed):
    out = Pic(pic.w, pic.h)
    out.p = [mix(v, PAL['ember'], 0.3) if v is not None else None for v in pic.p]
    out.blit(burning_overlay(seed), 0, 0)
    return out


def corpse(pic, bloody=True, seed=1):
    """The creature lying on its side, darkened, in a pool of blood (or of dust for the bloodless)."""
    out = Pic(CELL, CELL)
    r = Rnd(seed)
    pool = 'blood' if bloody else 'ash'
    out.ellipse(16, 22, 13, 6, pool)
    for _ in range(5):
        out.ellipse(r.int(5, 27), r.int(18, 27), 2, 1.2, pool)
    body = pic.rotate()
    body.map(lambda v: v if v == PAL['ink'] else scale(v, 0.7))
    # Squash the lying figure into the lower part of the cell.
    for y in range(CELL):
        for x in range(CELL):
            v = body.get(x, y)
            if v is not None:
                out.put(x, 12 + y * 18 // 32, v)
    return out


def bones(seed):
    def draw(p):
        r = Rnd(seed)
        p.ellipse(16, 23, 12, 5, 'peat_d')
        p.ellipse(9, 20, 4, 3.5, 'bone', 0.5)
        p.put(8, 20, 'ink')
        p.put(10, 20, 'ink')
        for _ in range(4):
            x, y = r.int(12, 24), r.int(19, 26)
            p.line(x, y, x + r.int(3, 6), y + r.int(-2, 2), 'bone', 2)
    return sprite(draw)


def make_hero():
    sheet = Sheet(256, 512)
    male = sprite(lambda p: humanoid(p, **HERO_BODIES['male']))
    female = sprite(lambda p: humanoid(p, **HERO_BODIES['female']))
    sheet.place(0, male)
    sheet.place(1, sprite(lambda p: (p.ellipse(16, 24, 13, 6, 'blood'), p.ellipse(11, 26, 5, 2, 'blood_l'),
                                     p.ellipse(23, 22, 3, 1.5, 'blood_l')), outline=False))
    sheet.place(2, frozen(male))
    sheet.place(3, female)
    sheet.place(4, frozen(female))
    sheet.place(17, burning_overlay(17))
    for index, name in HELD_WEAPONS.items():
        sheet.place(index, sprite(lambda p, n=name: draw_weapon(p, n, (23, 26), (23, 1))))
    for index, (kind, c, trim) in SHIELDS.items():
        sheet.place(index, sprite(lambda p, k=kind, c=c, t=trim: draw_shield(p, k, c, t, 8, 19)))
    for index, (kind, c, trim) in HELMS.items():
        sheet.place(index, sprite(lambda p, k=kind, c=c, t=trim: draw_helm(p, k, c, t, 16, -1)))
        sheet.place(index + 44, sprite(lambda p, k=kind, c=c, t=trim: draw_helm(p, k, c, t, 16, -1, female=True)))
    for index, (kind, c, trim) in ARMOUR.items():
        sheet.place(index, sprite(lambda p, k=kind, c=c, t=trim: draw_armour(p, k, c, t)))
        sheet.place(index + 44, sprite(lambda p, k=kind, c=c, t=trim: draw_armour(p, k, c, t, female=True)))
    return sheet.pic


# Worn-weapon cells of hero.bmp (the item table's picindex) and the weapon drawn there.
HELD_WEAPONS = {
    20: 'sword', 21: 'broadsword', 22: 'axe', 23: 'beardaxe', 24: 'cudgel', 25: 'mace', 26: 'maul', 27: 'bow',
    28: 'sling', 29: 'longbow', 30: 'dart', 31: 'throwaxe', 32: 'spear', 33: 'halberd', 34: 'reedknife',
    35: 'knife', 36: 'staff', 37: 'ironstaff', 41: 'silverknife', 42: 'billhook', 43: 'morningstar', 44: 'crossbow',
    45: 'javelin', 46: 'scythe', 47: 'stiletto', 48: 'heronsword', 49: 'pike', 64: 'hookknife', 65: 'club', 68: 'pot',
    69: 'pick', 70: 'hammer', 72: 'falchion', 73: 'cleaver', 74: 'flail', 75: 'shortbow', 76: 'heavysling',
    77: 'throwknife',
}


def quadruped(p, body, belly=None, size=1.0, legs=5, snout=3, tail=True, ears=True, tusks=False,
              antlers=False, spines=False, eye='lamp', mane=None, wings=None, long=1.0):
    """A four-legged beast in profile, facing left."""
    cx, cy = 18, 18
    rx, ry = 8.5 * size * long, 5 * size
    if wings:
        p.poly([(cx - 2, cy - 3), (cx + 4, cy - 15), (cx + 13, cy - 13), (cx + 8, cy - 4)], wings)
        for k in range(3):
            p.line(cx + 4, cy - 15, cx + 2 + k * 3, cy - 3, scale(col(wings), 0.7))
    if tail:
        p.line(cx + rx - 1, cy - 1, cx + rx + 5, cy - 5 + (3 if wings else 0), body, 2)
    for lx in (cx - rx + 3, cx - rx + 6, cx + rx - 6, cx + rx - 3):
        p.rect(lx - 1, cy + ry - 2, lx + 1, cy + ry + legs, scale(col(body), 0.8))
    p.ellipse(cx, cy, rx, ry, body, 0.6)
    if belly:
        p.ellipse(cx, cy + ry * 0.5, rx * 0.7, ry * 0.4, belly)
    if mane:
        p.ellipse(cx - rx + 4, cy - 2, 4, 5, mane)
    hx, hy = cx - rx - 1, cy - 3 * size
    p.ellipse(hx, hy, 4 * size, 3.5 * size, body, 0.6)
    p.ellipse(hx - 3 * size, hy + 1.5, snout, 2 * size, scale(col(body), 0.9))
    p.put(hx - 3 * size - snout + 1, hy + 1, 'ink')
    p.put(hx - 1, hy - 1, eye)
    if ears:
        p.poly([(hx + 1, hy - 3 * size), (hx + 2, hy - 6 * size), (hx + 3.5, hy - 2.5 * size)], scale(col(body), 0.8))
    if tusks:
        p.line(hx - 4, hy + 3, hx - 6, hy - 1, 'bone')
    if antlers:
        for d in (-1, 1):
            p.line(hx + d, hy - 3, hx + 3 * d - 1, hy - 11, 'bone')
            p.line(hx + 2 * d, hy - 7, hx + 5 * d, hy - 9, 'bone')
            p.line(hx + 3 * d - 1, hy - 10, hx - 2, hy - 13, 'bone')
    if spines:
        for k in range(5):
            x = cx - rx + 4 + k * rx * 0.4
            p.line(x, cy - ry + 1, x + 1, cy - ry - 4, spines)


def bird(p, body, wing, beak='gold', tall=False, flying=False, eye='ink', owl=False):
    if flying:
        p.poly([(16, 16), (2, 8), (6, 17), (14, 20)], wing)
        p.poly([(16, 16), (30, 8), (26, 17), (18, 20)], wing)
        p.ellipse(16, 17, 4, 6, body, 0.6)
        p.ellipse(16, 10, 3, 3, body, 0.6)
        p.poly([(15, 11), (17, 11), (16, 15)], beak)
        p.poly([(14, 22), (18, 22), (16, 27)], wing)
        return
    if tall:
        p.line(17, 21, 15, 30, beak)
        p.line(19, 21, 21, 30, beak)
        p.ellipse(18, 17, 7, 5, body, 0.6)
        p.ellipse(20, 16, 5, 3.5, wing)
        p.line(13, 15, 11, 6, body, 2)
        p.ellipse(11, 5, 2.5, 2.2, body, 0.5)
        p.line(9, 5, 2, 7, beak)
        p.put(11, 4, eye)
        p.line(12, 3, 16, 2, 'ink')
        return
    p.ellipse(16, 19, 8, 9, body, 0.6)
    p.ellipse(16, 10, 7, 6, body, 0.6)
    p.ellipse(20, 20, 4, 6, wing)
    p.ellipse(12, 20, 4, 6, wing)
    if owl:
        p.ellipse(13, 10, 2.5, 2.5, 'ice_l')
        p.ellipse(19, 10, 2.5, 2.5, 'ice_l')
        p.put(13, 10, 'ink')
        p.put(19, 10, 'ink')
        p.poly([(10, 4), (12, 6), (9, 7)], body)
        p.poly([(22, 4), (20, 6), (23, 7)], body)
    p.poly([(15, 12), (17, 12), (16, 15)], beak)
    p.line(13, 28, 13, 30, beak)
    p.line(19, 28, 19, 30, beak)


def flyer(p, body, wing, moth=False, eye='fire'):
    if moth:
        p.ellipse(9, 12, 7, 7, wing, 0.5)
        p.ellipse(23, 12, 7, 7, wing, 0.5)
        p.ellipse(10, 22, 5, 5, scale(col(wing), 0.8))
        p.ellipse(22, 22, 5, 5, scale(col(wing), 0.8))
        p.ellipse(9, 12, 2.5, 2.5, 'lamp_l')
        p.ellipse(23, 12, 2.5, 2.5, 'lamp_l')
        p.ellipse(16, 16, 2, 8, body)
        p.line(15, 8, 12, 3, body)
        p.line(17, 8, 20, 3, body)
        return
    p.poly([(14, 14), (1, 8), (4, 14), (2, 20), (8, 18), (12, 22)], wing)
    p.poly([(18, 14), (31, 8), (28, 14), (30, 20), (24, 18), (20, 22)], wing)
    p.ellipse(16, 16, 4, 6, body, 0.6)
    p.poly([(13, 11), (14, 6), (15, 11)], body)
    p.poly([(17, 11), (18, 6), (19, 11)], body)
    p.put(14, 13, eye)
    p.put(18, 13, eye)


def insect(p, body, shell=None, legs=6, horn=False, eyes='fire', spider=False):
    n = legs // 2
    for k in range(n):
        y = 13 + k * (12 // max(1, n - 1)) if n > 1 else 18
        for d in (-1, 1):
            knee = (16 + d * 10, y - 3 if spider else y)
            p.line(16, y, knee[0], knee[1], scale(col(body), 0.7))
            p.line(knee[0], knee[1], 16 + d * 13, y + 5, scale(col(body), 0.7))
    if spider:
        p.ellipse(16, 20, 7, 7, body, 0.7)
        p.ellipse(16, 11, 4, 4, body, 0.6)
        p.rect(14, 19, 18, 24, 'cloth_r')
        for x in (14, 16, 18):
            p.put(x, 10, eyes)
        return
    p.ellipse(16, 19, 7, 9, shell or body, 0.8)
    p.line(16, 11, 16, 28, scale(col(shell or body), 0.6))
    p.ellipse(16, 9, 4, 3, body, 0.5)
    p.put(14, 8, eyes)
    p.put(18, 8, eyes)
    if horn:
        p.line(16, 7, 16, 2, scale(col(body), 1.3), 2)


def serpent(p, body, belly=None, pattern=None, water=False, fat=3.0):
    pts = [(27, 26), (22, 27), (14, 25), (9, 21), (13, 17), (21, 16), (24, 12), (19, 8), (12, 8)]
    if water:
        p.ellipse(16, 24, 14, 4, 'water_l')
    prev = None
    for i, pt in enumerate(pts):
        if prev:
            w = fat * (0.6 + 0.4 * i / len(pts))
            p.line(prev[0], prev[1], pt[0], pt[1], body, w)
            if pattern and i % 2:
                p.ellipse(pt[0], pt[1], 1.2, 1.2, pattern)
        prev = pt
    p.ellipse(10, 8, 3.5, 2.8, body, 0.6)
    p.put(9, 7, 'lamp')
    p.line(7, 9, 4, 10, 'blood_l')


def blob(p, body, spots=None, toad=False, eye='lamp'):
    if toad:
        p.ellipse(16, 20, 11, 8, body, 0.7)
        p.ellipse(16, 24, 7, 3, scale(col(body), 1.3))
        p.ellipse(10, 13, 3, 3, body, 0.5)
        p.ellipse(22, 13, 3, 3, body, 0.5)
        p.ellipse(10, 12, 1.5, 1.5, eye)
        p.ellipse(22, 12, 1.5, 1.5, eye)
        p.rect(3, 25, 9, 28, body)
        p.rect(23, 25, 29, 28, body)
        p.line(11, 19, 21, 19, scale(col(body), 0.5))
    else:
        p.poly([(3, 27), (8, 17), (16, 14), (24, 16), (29, 27)], body)
        p.ellipse(9, 16, 5, 5, body, 0.6)
        p.line(7, 12, 5, 6, body)
        p.line(10, 12, 11, 6, body)
        p.put(5, 6, eye)
        p.put(11, 6, eye)
        p.ellipse(18, 26, 10, 1.5, scale(col(body), 1.3))
    if spots:
        r = Rnd(len(str(body)))
        for _ in range(6):
            p.ellipse(r.int(9, 23), r.int(17, 24), 1.2, 1.2, spots)


def wisp(p, core, halo):
    p.ellipse(16, 16, 10, 10, scale(col(halo), 0.6))
    p.ellipse(16, 16, 7, 7, halo)
    p.ellipse(16, 15, 4, 4, core)
    p.poly([(12, 20), (16, 30), (20, 20)], halo)
    p.put(14, 14, 'ink')
    p.put(18, 14, 'ink')


def ghost(p, c, eye='glow'):
    p.poly([(8, 30), (9, 12), (16, 4), (23, 12), (24, 30), (20, 26), (16, 30), (12, 26)], c)
    p.ellipse(16, 11, 6, 7, scale(col(c), 1.15))
    p.ellipse(13, 11, 1.5, 2, eye)
    p.ellipse(19, 11, 1.5, 2, eye)
    p.line(8, 16, 3, 22, c, 2)
    p.line(24, 16, 29, 22, c, 2)


# The thirty-two monster types in table order: (drawer, bloodless corpse).
MONSTER_ART = [
    (lambda p: blob(p, (98, 104, 58), (70, 76, 40), toad=True), False),              # 0 gloam toad
    (lambda p: quadruped(p, (110, 96, 84), (150, 136, 120), 0.7, 3, 2, eye='blood_l'), False),  # 1 mire rat
    (lambda p: humanoid(p, skin=(150, 160, 130), hair=(70, 66, 54), shirt=(90, 84, 66), legs=(70, 62, 50),
                        eyes='glow', hunch=1, thin=True), True),                              # 2 risen husk
    (lambda p: flyer(p, (60, 48, 52), (84, 66, 72)), False),                              # 3 gloaming bat
    (lambda p: quadruped(p, (112, 70, 40), (150, 110, 70), 0.95, 5, 3, spines=(70, 90, 40)), False),  # 4 bramble hound
    (lambda p: (reeds(p, 5, 6, 'reed_l', True, 10, 22, 12, (6, 10)),
                humanoid(p, skin='reed', hair='reed_d', shirt='reed_d', legs='reed_d', boots='peat', eyes='glow', thin=True)), False),  # 5 reedling
    (lambda p: insect(p, (70, 70, 78), (110, 110, 120), 6, horn=True), False),           # 6 shale beetle
    (lambda p: quadruped(p, (84, 64, 50), None, 1.15, 4, 3, tusks=True, spines='bone', ears=True), False),  # 7 thornback boar
    (lambda p: bird(p, (150, 160, 170), (96, 104, 120), 'gold', tall=True), False),      # 8 dusk heron
    (lambda p: insect(p, (96, 84, 70), (120, 104, 80), 8), False),                        # 9 cairn crawler
    (lambda p: wisp(p, 'white', (140, 140, 150)), True),                                  # 10 ashen wisp
    (lambda p: ghost(p, (90, 110, 96)), True),                                            # 11 bog wight
    (lambda p: flyer(p, (120, 100, 70), (170, 140, 90), moth=True), False),               # 12 lantern moth
    (lambda p: quadruped(p, (52, 74, 80), (90, 120, 120), 1.0, 4, 4, long=1.2, eye='fire'), False),  # 13 eel-wolf
    (lambda p: humanoid(p, skin=(80, 110, 60), hair='leaf_d', shirt='leaf_d', legs='moss', eyes='lamp', hunch=3), False),  # 14 sedge lurker
    (lambda p: humanoid(p, skin='peat_l', hair='peat_d', shirt='peat', legs='peat_d', boots='peat_d', eyes='fire', big=True), True),  # 15 peat golem
    (lambda p: bird(p, (130, 96, 60), (96, 66, 40), 'gold', flying=True), False),         # 16 marsh harrier
    (lambda p: humanoid(p, skin=(120, 110, 90), hair='mud', shirt='mud', legs=(70, 60, 44), eyes='fire', big=True, hunch=2), False),  # 17 silt brute
    (lambda p: humanoid(p, skin=(40, 40, 36), hair='ink', shirt=(30, 34, 30), legs=(30, 30, 26), eyes='blood_l', thin=True, item='spear'), False),  # 18 black-reed stalker
    (lambda p: humanoid(p, skin=(130, 150, 150), hair='water_d', shirt='water', legs='water_d', eyes='ice_l', item='staff'), True),  # 19 drowned piper
    (lambda p: humanoid(p, skin='bone', hair='iron_d', shirt='iron', legs='iron_d', boots='iron_d', eyes='glow', hat='hood', cape='ink', item='sword'), True),  # 20 barrow warden
    (lambda p: quadruped(p, (70, 110, 70), (170, 180, 100), 1.0, 4, 3, wings=(110, 130, 60), spines='bone', eye='fire'), False),  # 21 rushwing drake
    (lambda p: insect(p, (60, 50, 56), None, 8, spider=True), False),                     # 22 loom spider
    (lambda p: bird(p, (120, 110, 96), (96, 86, 70), 'bone', owl=True), False),           # 23 glass-eyed owl
    (lambda p: serpent(p, (90, 110, 50), pattern=(50, 60, 30)), False),                   # 24 fen adder
    (lambda p: quadruped(p, (170, 70, 40), (230, 150, 60), 0.75, 2, 2, ears=False, long=1.3, eye='lamp_l'), False),  # 25 cinder newt
    (lambda p: humanoid(p, skin=(220, 210, 170), hair='bone', shirt=(170, 160, 120), legs=(140, 130, 100), eyes='blood_l', hunch=2), True),  # 26 tallow ghoul
    (lambda p: serpent(p, (220, 216, 200), pattern=(170, 160, 150), fat=3.6), False),    # 27 chalk serpent
    (lambda p: quadruped(p, (110, 100, 86), (150, 140, 120), 1.0, 6, 2, antlers=True, tail=False, eye='glow'), True),  # 28 hollow stag
    (lambda p: serpent(p, (40, 56, 60), pattern='water_l', water=True, fat=3.4), True),  # 29 murk eel
    (lambda p: ghost(p, (70, 60, 100), 'magic_l'), True),                                 # 30 vetchen shade
    (lambda p: blob(p, (120, 104, 80), (90, 76, 56)), True),                              # 31 mud slug
]

NPC_ART = [
    lambda p: humanoid(p, female=True, shirt='cloth_r', legs=(110, 60, 50), hair='hair', apron='bone'),   # Brisca, chandler
    lambda p: humanoid(p, shirt='cloth_p', legs=(70, 50, 70), hair=(80, 80, 80), beard=(130, 130, 130), hat='cap'),  # Ilvo, coin-keeper
    lambda p: humanoid(p, female=True, shirt='cloth_g', legs='peat', hair='hair_l', cape=(90, 110, 70), item='staff'),  # Fenna, wayfarer
    lambda p: humanoid(p, female=True, shirt='cloth_b', legs=(40, 50, 80), hair=(60, 40, 30), cape=(40, 44, 70)),  # Maudra, reeve
    lambda p: humanoid(p, shirt=(100, 110, 100), legs='peat', hair='hair', beard='hair', hat='wide', item='pike'),  # Tull, ferryman
]


def creature_cells(sheet, first, draw, bloodless, seed):
    body = sprite(draw)
    sheet.place(first, body)
    sheet.place(first + 1, burning(body, seed))
    sheet.place(first + 2, frozen(body))
    sheet.place(first + 3, bones(seed) if bloodless else corpse(body, True, seed))
    sheet.place(first + 4, corpse(body, not bloodless, seed + 1))


def make_monsters():
    # Four columns, as large creatures need; tall enough for five pictures of every type.
    sheet = Sheet(128, 2048)
    for i, (draw, bloodless) in enumerate(MONSTER_ART):
        creature_cells(sheet, 5 * i, draw, bloodless, 300 + i)
    return sheet.pic


def make_npc():
    sheet = Sheet(128, 512)
    for i, draw in enumerate(NPC_ART):
        creature_cells(sheet, 5 * i, draw, False, 400 + i)
    return sheet.pic


# ---------------------------------------------------------------------------------------------
# items.bmp: 512 x 512, cell = the item table's invpicindex - 1; cell 11 is the heap of several stacks.

def potion(p, liquid, shape='round', cork='wood_l', empty=False):
    glass = (170, 190, 190)
    if shape == 'round':
        p.ellipse(16, 20, 8, 8, glass)
        if not empty:
            p.ellipse(16, 21, 7, 6.5, liquid, 0.6)
        p.rect(13, 7, 19, 13, glass)
    elif shape == 'tall':
        p.rect(11, 12, 21, 28, glass)
        if not empty:
            p.rect(12, 15, 20, 27, liquid)
        p.rect(14, 6, 18, 12, glass)
    else:  # vial
        p.rect(13, 9, 19, 28, glass)
        if not empty:
            p.rect(14, 15, 18, 27, liquid)
        p.rect(12, 9, 20, 10, glass)
    p.rect(14, 4, 18, 8, cork)
    p.put(12 if shape != 'vial' else 14, 17, 'white')


def scroll(p, seal='cloth_r', band=None):
    p.rect(8, 8, 24, 25, 'bone')
    p.ellipse(8, 16.5, 2.5, 8.5, (190, 176, 140))
    p.ellipse(24, 16.5, 2.5, 8.5, (190, 176, 140))
    for y in (12, 15, 18, 21):
        p.rect(11, y, 21, y + 1, (150, 130, 100))
    p.ellipse(16, 24, 3, 3, seal, 0.6)
    if band:
        p.rect(14, 8, 18, 25, band)


def book(p, cover, emblem='gold'):
    p.rect(7, 6, 25, 27, scale(col(cover), 0.7))
    p.rect(9, 6, 25, 26, cover)
    p.rect(9, 25, 25, 27, 'bone')
    p.rect(7, 6, 9, 27, scale(col(cover), 0.5))
    p.ellipse(17, 15, 4, 4, emblem)
    p.ellipse(17, 15, 2, 2, cover)


def ring(p, metal, gem=None):
    p.ellipse(16, 19, 7, 6, metal, 0.6)
    p.ellipse(16, 19, 4.5, 3.5, None)
    if gem:
        p.ellipse(16, 12, 3, 3, gem, 0.8)
        p.put(15, 11, 'white')


def amulet(p, cord, pendant, shape='drop'):
    for k in range(18):
        a = math.pi * k / 17.0
        p.put(16 + 9 * math.cos(a), 6 + 9 * math.sin(a) * 0.9, cord)
    if shape == 'drop':
        p.ellipse(16, 20, 4, 5, pendant, 0.8)
    elif shape == 'bone':
        p.poly([(14, 14), (18, 14), (17, 26), (15, 26)], pendant)
    else:
        p.poly([(16, 13), (21, 19), (16, 26), (11, 19)], pendant)
    p.put(15, 18, 'white')


def gem(p, c, grade):
    size = 3 + grade
    cx, cy = 16, 18
    pts = [(cx - size, cy - size * 0.4), (cx - size * 0.5, cy - size), (cx + size * 0.5, cy - size),
           (cx + size, cy - size * 0.4), (cx, cy + size)]
    if grade == 0:
        pts = [(cx - size, cy), (cx - 1, cy - size), (cx + size, cy - 1), (cx + 1, cy + size)]
    p.poly(pts, scale(col(c), 0.7 + 0.08 * grade))
    p.poly([(cx - size * 0.5, cy - size * 0.4), (cx + size * 0.5, cy - size * 0.4), (cx, cy + size * 0.6)],
           scale(col(c), 1.0 + 0.08 * grade))
    p.put(cx - 1, cy - size * 0.6, 'white')
    if grade == 4:
        for dx, dy in ((-9, -8), (9, -7), (-8, 8), (9, 8)):
            p.put(cx + dx, cy + dy, 'lamp_l')


def ore(p, c, seed):
    rock(p, 16, 19, 9, 7, (90, 84, 76), seed)
    r = Rnd(seed)
    for _ in range(7):
        x, y = r.int(10, 21), r.int(15, 23)
        p.rect(x, y, x + 2, y + 2, c)


def food(kind):
    def draw(p):
        if kind == 'loaf':
            p.ellipse(16, 19, 11, 7, (210, 190, 140), 0.7)
            p.ellipse(16, 16, 9, 3, (232, 214, 166))
        elif kind == 'rye':
            p.ellipse(16, 19, 11, 7, (120, 80, 50), 0.7)
            for x in (11, 16, 21):
                p.line(x - 1, 15, x + 1, 21, (90, 56, 34))
        elif kind == 'eel':
            p.line(5, 22, 14, 16, (120, 90, 50), 4)
            p.line(14, 16, 26, 14, (130, 100, 60), 4)
            p.ellipse(27, 14, 2.5, 2, (110, 80, 44))
        elif kind == 'berries':
            for x, y in ((12, 18), (17, 16), (20, 20), (15, 22), (10, 23), (21, 25)):
                p.ellipse(x, y, 2.6, 2.6, (90, 40, 110), 0.8)
            p.line(16, 10, 17, 16, 'leaf')
            p.ellipse(20, 11, 3, 1.5, 'leaf')
        elif kind == 'cheese':
            p.poly([(5, 24), (27, 24), (27, 14), (5, 20)], (230, 196, 80))
            p.poly([(5, 20), (27, 14), (24, 12), (5, 18)], (246, 220, 120))
            p.ellipse(12, 21, 1.5, 1.2, (190, 150, 50))
            p.ellipse(21, 20, 1.5, 1.2, (190, 150, 50))
        elif kind == 'cake':
            p.ellipse(16, 19, 10, 6, (196, 160, 96), 0.7)
            p.ellipse(16, 17, 8, 3, (220, 186, 120))
        elif kind == 'fish':
            p.ellipse(15, 18, 9, 4.5, (170, 150, 110), 0.6)
            p.poly([(23, 18), (29, 13), (29, 23)], (150, 130, 90))
            p.put(9, 17, 'ink')
        elif kind == 'apple':
            p.ellipse(16, 19, 8, 8, (190, 40, 34), 0.8)
            p.line(16, 11, 17, 7, 'wood_d')
            p.ellipse(20, 9, 3, 1.5, 'leaf')
        elif kind == 'pork':
            p.ellipse(16, 18, 11, 7, (200, 110, 100), 0.6)
            p.ellipse(14, 17, 6, 3, (240, 210, 200))
            p.ellipse(22, 20, 2, 2, 'bone')
        elif kind == 'turnip':
            p.ellipse(16, 20, 7, 7, (230, 220, 230), 0.6)
            p.ellipse(16, 16, 6, 3, (160, 80, 140))
            p.line(16, 13, 13, 5, 'leaf', 2)
            p.line(16, 13, 19, 5, 'leaf', 2)
            p.line(16, 27, 17, 30, 'bone')
        elif kind == 'honey':
            for x, y in ((12, 15), (19, 15), (15, 21), (22, 21), (9, 21)):
                p.poly([(x - 3, y), (x - 1.5, y - 3), (x + 1.5, y - 3), (x + 3, y), (x + 1.5, y + 3), (x - 1.5, y + 3)], 'gold')
                p.put(x, y, 'gold_d')
        elif kind == 'egg':
            p.ellipse(16, 18, 6, 8, (210, 220, 200), 0.6)
            p.put(14, 15, (150, 170, 150))
            p.put(18, 20, (150, 170, 150))
        elif kind == 'pie':
            p.ellipse(16, 20, 11, 6, (190, 140, 80), 0.6)
            p.ellipse(16, 18, 9, 4, (214, 170, 100))
            p.line(11, 18, 21, 18, (150, 100, 50))
        elif kind == 'onion':
            p.ellipse(16, 20, 7, 7, (200, 170, 110), 0.7)
            p.poly([(14, 14), (16, 6), (18, 14)], (200, 170, 110))
            p.line(16, 13, 16, 26, (170, 140, 90))
        elif kind == 'mushroom':
            p.rect(14, 16, 19, 27, 'bone')
            p.ellipse(16, 15, 9, 5, (150, 110, 70), 0.7)
            p.put(13, 13, 'bone')
            p.put(19, 14, 'bone')
    return draw


def heap(p):
    p.ellipse(16, 24, 13, 5, 'peat_d')
    p.rect(7, 14, 17, 24, 'wood')
    p.rect(7, 14, 17, 15, 'wood_l')
    p.ellipse(22, 21, 5, 4, 'cloth_r', 0.6)
    p.line(9, 12, 25, 8, 'iron_l', 2)
    p.ellipse(21, 26, 3, 2, 'gold')
    p.ellipse(12, 26, 3, 2, 'gold', 0.5)


SPELL_SCROLL_SEAL = {87: 'fire', 88: 'blood_l', 89: 'ice', 90: 'reed', 91: 'gold', 94: 'lamp_l', 95: 'holy', 98: 'venom',
                     99: 'iron_l', 126: 'ice_l', 127: 'cloth_p', 128: 'mud', 129: 'ember', 130: 'magic', 131: 'glow',
                     132: 'peat_l', 142: 'white', 143: 'ink', 162: 'cloth_b'}
BOOK_COVER = {135: ('ember', 'fire'), 136: ('cloth_g', 'leaf_l'), 141: ('cloth_b', 'reed_l'), 155: ('ice_d', 'ice_l'),
              156: ('ink', 'bone'), 161: ('peat', 'gold'), 165: ('cloth_p', 'glow'), 166: ('cloth_y', 'white')}
GEMS = [(190, 30, 40), (160, 200, 200), (40, 36, 44), (200, 210, 240), (240, 170, 40)]


def item_cells():
    it = {}
    S = sprite
    weapons = {1: 'sword', 2: 'broadsword', 3: 'axe', 5: 'beardaxe', 12: 'cudgel', 13: 'mace', 14: 'maul',
               15: 'bow', 16: 'sling', 17: 'longbow', 18: 'dart', 19: 'throwaxe', 20: 'spear', 21: 'halberd',
               22: 'reedknife', 23: 'knife', 24: 'staff', 25: 'ironstaff', 51: 'silverknife', 64: 'billhook',
               65: 'morningstar', 66: 'crossbow', 67: 'javelin', 68: 'scythe', 69: 'stiletto', 70: 'heronsword',
               71: 'pike', 72: 'hookknife', 73: 'club', 93: 'pot', 145: 'pick', 157: 'hammer', 181: 'falchion',
               182: 'cleaver', 183: 'flail', 184: 'shortbow', 185: 'heavysling', 186: 'throwknife'}
    for cell, name in weapons.items():
        it[cell] = S(lambda p, n=name: draw_weapon(p, n, (5, 27), (27, 5)))
    for cell, index in ((26, 38), (27, 39), (28, 40), (79, 66), (80, 67), (180, 71)):
        kind, c, trim = SHIELDS[index]
        it[cell] = S(lambda p, k=kind, c=c, t=trim: draw_shield(p, k, c, t, 16, 16, 1.5))
    for cell, index in ((29, 50), (30, 51), (75, 56), (76, 57), (177, 61), (178, 62)):
        kind, c, trim = HELMS[index]
        it[cell] = S(lambda p, k=kind, c=c, t=trim: draw_helm(p, k, c, t, 16, 6, 1.6))
    for cell, index in ((31, 52), (32, 53), (33, 54), (34, 55), (77, 58), (78, 59), (137, 60), (179, 63)):
        kind, c, trim = ARMOUR[index]
        it[cell] = S(lambda p, k=kind, c=c, t=trim: draw_armour(p, k, c, t, icon=True))
    it[0] = S(lambda p: (p.rect(13, 10, 19, 27, 'bone'), p.rect(11, 26, 21, 29, 'iron'), p.line(16, 10, 16, 7, 'ink'),
                         flame(p, 16, 7, 5, 2, 1)))
    it[4] = S(lambda p: (p.poly([(5, 16), (27, 16), (22, 25), (10, 25)], 'mud'), p.line(16, 16, 19, 25, 'ink'),
                         p.poly([(20, 16), (27, 16), (25, 20)], None)))
    it[6] = S(lambda p: (p.line(9, 24, 22, 10, (140, 80, 50), 2), p.line(19, 8, 25, 13, (140, 80, 50), 2)))
    it[7] = S(lambda p: (p.ellipse(10, 11, 5, 5, 'iron', 0.6), p.ellipse(10, 11, 2, 2, None), p.line(13, 14, 25, 26, 'iron', 2),
                         p.rect(20, 23, 23, 27, 'iron'), p.rect(23, 20, 27, 24, 'iron')))
    it[8] = S(lambda p: potion(p, None, 'round', empty=True))
    it[9] = S(lambda p: ([(p.ellipse(12, 26 - 3 * k, 7, 3, 'gold_d'), p.ellipse(12, 25 - 3 * k, 7, 3, 'gold')) for k in range(4)],
                         [(p.ellipse(22, 26 - 3 * k, 6, 2.5, 'gold_d'), p.ellipse(22, 25 - 3 * k, 6, 2.5, 'gold')) for k in range(2)],
                         p.ellipse(12, 16, 4, 1.5, 'lamp_l'), p.ellipse(20, 12, 5, 5, 'gold', 0.7), p.rect(19, 10, 21, 14, 'gold_d')))
    it[10] = S(lambda p: [p.ellipse(16, 17, 10 - 2.5 * k, 8 - 2 * k, 'reed' if k % 2 == 0 else 'reed_d') for k in range(4)])
    it[11] = S(heap)
    it[35] = S(lambda p: ring(p, (184, 104, 58)))
    it[36] = S(lambda p: potion(p, (200, 40, 40), 'round'))
    it[37] = S(lambda p: amulet(p, 'peat_l', 'bone', 'bone'))
    it[38] = S(food('loaf'))
    it[39] = S(food('eel'))
    it[40] = S(food('berries'))
    it[41] = S(lambda p: p.poly([(4, 22), (10, 14), (28, 14), (24, 22)], 'iron_l') or p.poly([(4, 22), (24, 22), (24, 25), (4, 25)], 'iron'))
    it[42] = S(lambda p: (p.ellipse(16, 21, 10, 6, 'ash', 0.7), p.ellipse(15, 18, 6, 3, 'ash_l')))
    it[43] = S(lambda p: potion(p, (200, 170, 60), 'tall'))
    it[44] = S(food('cheese'))
    it[45] = S(food('cake'))
    it[46] = S(food('fish'))
    it[47] = S(lambda p: (p.rect(10, 10, 21, 27, 'wood'), p.rect(10, 10, 21, 12, 'wood_l'), p.rect(21, 14, 25, 23, 'wood_d'),
                          p.rect(21, 16, 23, 21, None), p.rect(10, 16, 21, 17, 'iron'), p.rect(10, 23, 21, 24, 'iron')))
    it[48] = S(lambda p: (p.rect(10, 10, 21, 27, 'wood'), p.rect(11, 8, 20, 12, 'white'), p.rect(21, 14, 25, 23, 'wood_d'),
                          p.rect(21, 16, 23, 21, None), p.rect(10, 16, 21, 17, 'iron'), p.rect(10, 23, 21, 24, 'iron')))
    it[49] = S(lambda p: (p.poly([(8, 10), (24, 10), (21, 26), (11, 26)], 'mud'), p.rect(9, 10, 23, 13, (90, 60, 30)),
                          p.line(14, 8, 15, 3, 'white'), p.line(18, 8, 17, 4, 'white')))
    it[50] = S(food('apple'))
    it[52] = S(lambda p: (reeds(p, 52, 12, 'reed', True, 12, 20, 29, (18, 24)), p.rect(11, 19, 22, 21, 'peat')))
    it[53] = S(lambda p: (p.ellipse(15, 18, 9, 6, (170, 110, 70), 0.7), p.rect(22, 15, 28, 19, (170, 110, 70)),
                          p.ellipse(12, 18, 1.2, 1.2, 'ink'), p.ellipse(17, 18, 1.2, 1.2, 'ink')))
    it[54] = S(lambda p: [p.ellipse(16, 18, 8 - 2 * k, 7 - 2 * k, 'bone' if k % 2 == 0 else (180, 170, 140)) for k in range(4)])
    it[55] = S(lambda p: potion(p, None, 'vial', empty=True))
    it[56] = S(lambda p: potion(p, 'blood', 'vial'))
    it[57] = S(lambda p: (rock(p, 11, 19, 6, 5, 'stone_d', 57), p.poly([(17, 14), (27, 14), (27, 18), (20, 24), (17, 20)], 'iron'),
                          p.put(15, 13, 'fire_l'), p.put(14, 11, 'lamp')))
    it[58] = S(lambda p: potion(p, (80, 130, 220), 'round'))
    it[59] = S(lambda p: potion(p, (90, 200, 70), 'round'))
    it[60] = S(food('pork'))
    it[61] = S(food('turnip'))
    it[62] = S(food('honey'))
    it[63] = S(food('egg'))
    it[74] = S(lambda p: (p.poly([(9, 10), (23, 10), (26, 18), (21, 27), (11, 27), (6, 18)], 'mud'),
                          p.line(12, 11, 16, 20, 'ink'), p.line(16, 20, 14, 26, 'ink'), p.rect(10, 9, 22, 11, (120, 96, 64))))
    it[81] = S(lambda p: ring(p, 'iron_l', (120, 180, 255)))
    it[82] = S(lambda p: amulet(p, 'reed_d', 'reed', 'diamond'))
    it[83] = S(lambda p: amulet(p, 'brass', (230, 150, 40), 'drop'))
    it[84] = S(lambda p: ring(p, 'iron'))
    it[85] = S(lambda p: (p.line(6, 26, 25, 7, 'wood_l'), p.poly([(25, 7), (27, 5), (23, 6)], 'iron_l'),
                          p.poly([(28, 3), (22, 6), (26, 10)], 'iron_l'), p.line(6, 22, 9, 26, 'white'), p.line(4, 24, 8, 28, 'white')))
    it[86] = S(lambda p: [rock(p, x, y, 3.5, 3, 'stone', x) for x, y in ((12, 18), (20, 16), (16, 23))])
    for cell, seal in SPELL_SCROLL_SEAL.items():
        it[cell] = S(lambda p, s=seal: scroll(p, s))
    it[92] = S(lambda p: (potion(p, (230, 110, 30), 'round'), p.line(16, 4, 19, 0, 'bone'), p.put(20, 0, 'fire_l')))
    it[96] = S(lambda p: potion(p, (220, 220, 160), 'tall'))
    it[97] = S(lambda p: potion(p, 'venom', 'vial', 'ink'))
    for family in range(5):
        for grade in range(5):
            it[100 + family * 5 + grade] = S(lambda p, c=GEMS[family], g=grade: gem(p, c, g))
    it[125] = S(lambda p: (p.poly([(16, 6), (20, 16), (16, 28), (12, 16)], (190, 240, 220)),
                           p.line(16, 7, 16, 27, (240, 255, 250)), p.put(14, 12, 'white')))
    it[133] = S(lambda p: (p.poly([(10, 6), (17, 6), (17, 20), (26, 22), (26, 27), (10, 27)], 'peat_l'),
                           p.rect(10, 25, 26, 27, 'peat_d'), p.line(11, 10, 16, 10, 'peat')))
    it[134] = S(lambda p: potion(p, (170, 200, 120), 'tall', 'ink'))
    for cell, (cover, emblem) in BOOK_COVER.items():
        it[cell] = S(lambda p, c=cover, e=emblem: book(p, c, e))
    it[138] = S(lambda p: (p.line(5, 25, 27, 9, 'wood', 2), p.line(16, 17, 20, 7, 'wood'), p.line(11, 21, 8, 14, 'wood')))
    it[139] = S(lambda p: ([p.ellipse(16, 12 + k * 3, 6 - abs(k - 2), 2.2, 'wood_d' if k % 2 else 'wood') for k in range(5)],
                           p.line(16, 8, 16, 5, 'wood_d')))
    it[140] = S(lambda p: [p.ellipse(x, y, 4, 3, 'moss', 0.7) for x, y in ((12, 19), (19, 18), (16, 22), (15, 15))])
    it[144] = S(lambda p: (potion(p, 'holy', 'vial', 'white'), p.put(16, 20, 'lamp_l')))
    for cell, k in ((146, 0), (148, 1), (149, 2), (150, 3), (151, 4), (152, 5), (153, 6)):
        it[cell] = S(lambda p, k=k: ore(p, ORES[k], 146 + k))
    it[147] = S(lambda p: (p.poly([(6, 18), (16, 10), (26, 18), (16, 26)], 'iron'), p.ellipse(16, 18, 4, 3, 'iron_l')))
    it[154] = S(lambda p: [rock(p, x, y, 4, 3.2, 'stone_d', x) for x, y in ((11, 21), (20, 22), (16, 15), (24, 16))])
    it[158] = S(lambda p: (p.ellipse(16, 20, 9, 8, (150, 130, 90), 0.6), p.rect(13, 8, 19, 13, (130, 110, 76)),
                           p.rect(12, 12, 20, 14, 'peat'), p.ellipse(16, 12, 4, 1.5, 'char')))
    it[159] = S(lambda p: (box(p, 5, 10, 27, 25, 'mud', 5), p.rect(9, 12, 23, 17, (70, 52, 36)), p.rect(12, 13, 20, 16, 'mud')))
    it[160] = S(lambda p: (p.poly([(8, 10), (24, 10), (21, 26), (11, 26)], 'stone_d'), p.rect(9, 10, 23, 13, 'fire'),
                           p.rect(8, 9, 24, 10, 'stone')))
    it[163] = S(lambda p: (p.ellipse(16, 18, 9, 9, (150, 30, 30), 0.8), p.ellipse(16, 18, 6, 6, (120, 20, 20)),
                           reeds(p, 163, 4, 'gold', False, 14, 18, 22, (6, 8)), p.line(16, 9, 16, 4, 'cloth_b', 2)))
    it[164] = S(lambda p: (ring(p, 'gold', (90, 200, 230)), p.ellipse(16, 12, 1.5, 1.5, 'ink')))
    it[187] = S(lambda p: (ring(p, 'iron_l', 'ember'), p.ellipse(16, 12, 1.5, 1.5, 'fire_l')))
    it[167] = S(food('pie'))
    it[168] = S(food('onion'))
    it[169] = S(food('rye'))
    it[170] = S(food('mushroom'))
    it[171] = S(lambda p: (p.line(6, 24, 25, 9, 'iron_l', 3), [p.put(10 + k * 4, 21 - k * 3, 'ink') for k in range(4)]))
    it[172] = S(lambda p: (p.rect(10, 9, 22, 27, 'iron_d'), p.rect(12, 11, 20, 25, 'lamp'), p.rect(14, 13, 18, 22, 'lamp_l'),
                           p.ellipse(16, 6, 4, 3, 'iron'), p.ellipse(16, 6, 2, 1.5, None), p.rect(9, 26, 23, 28, 'iron')))
    it[173] = S(lambda p: (box(p, 6, 12, 15, 21, 'bone', 2), box(p, 16, 16, 25, 25, 'bone', 2),
                           [p.put(x, y, 'ink') for x, y in ((8, 14), (12, 17), (18, 18), (20, 20), (22, 22))]))
    it[174] = S(lambda p: ([p.line(6, y, 26, y + 4, 'reed_l') for y in range(6, 24, 4)],
                           [p.line(x, 6, x + 4, 28, 'reed_l') for x in range(6, 26, 4)], p.ellipse(25, 26, 2, 2, 'wood')), outline=False)
    it[175] = S(lambda p: (p.ellipse(16, 19, 9, 9, (110, 110, 70), 0.6), p.rect(12, 8, 20, 12, (110, 110, 70)),
                           p.line(11, 11, 21, 11, 'peat', 2)))
    it[176] = S(lambda p: (p.ellipse(16, 20, 7, 7, 'bone', 0.6), p.rect(13, 10, 19, 14, 'bone'), p.line(12, 13, 20, 13, 'cloth_r'),
                           p.put(16, 20, 'white')))
    it[199] = S(lambda p: (p.ellipse(16, 22, 9, 4, 'char', 0.5), p.ellipse(16, 20, 5, 2.5, (60, 56, 56))))
    it[200] = S(lambda p: (p.ellipse(16, 19, 11, 6, 'iron_d'), [p.poly([(6 + k * 4, 20), (8 + k * 4, 13), (10 + k * 4, 20)], 'iron_l')
                                                                for k in range(6)]), outline=True)
    it[201] = S(lambda p: (p.line(4, 20, 28, 14, 'bone'), p.rect(3, 16, 6, 26, 'wood'), p.rect(26, 10, 29, 20, 'wood'),
                           p.ellipse(16, 17, 1.5, 1.5, 'brass')))
    it[202] = S(lambda p: (box(p, 5, 14, 27, 27, 'wood_d', 4), p.line(8, 14, 16, 5, 'iron_l', 2), p.line(24, 14, 18, 6, 'iron', 2)))
    it[203] = S(lambda p: [p.ellipse(16, 7 + k * 4, 7, 2, 'iron_l') or p.ellipse(16, 7 + k * 4, 5, 1, None) for k in range(6)])
    it[204] = S(lambda p: rock(p, 16, 19, 9, 7, (220, 200, 60), 204))
    it[205] = S(lambda p: (box(p, 6, 12, 26, 27, 'wood', 4), p.ellipse(16, 12, 5, 4, (230, 110, 30), 0.6), p.line(16, 8, 20, 3, 'bone')))
    it[206] = S(lambda p: (box(p, 6, 12, 26, 27, 'wood', 4), p.ellipse(16, 12, 5, 4, 'gas', 0.6),
                           p.ellipse(22, 6, 3, 2, 'gas'), p.ellipse(11, 5, 2, 1.5, 'gas')))
    # A wicker basket of provisions: a loaf, a smoked eel and a round of cheese over the rim.
    it[207] = S(lambda p: (p.ellipse(16, 15, 9, 4, (232, 214, 166)), p.line(9, 14, 21, 11, (130, 100, 60), 3),
                           p.ellipse(22, 15, 4, 3, (230, 196, 80)), box(p, 5, 16, 27, 27, 'reed_d', 3),
                           [p.line(x, 17, x, 26, 'reed_l') for x in range(8, 26, 4)], p.line(6, 19, 26, 19, 'reed')))
    it[255] = S(lambda p: (p.ellipse(16, 16, 10, 10, 'stone_d'), p.rect(14, 9, 18, 11, 'lamp'), p.rect(17, 11, 19, 16, 'lamp'),
                           p.rect(14, 16, 18, 19, 'lamp'), p.rect(14, 21, 18, 24, 'lamp')))
    return it


def make_items():
    sheet = Sheet(512, 512)
    for index, cell in item_cells().items():
        sheet.place(index, cell)
    return sheet.pic


# ---------------------------------------------------------------------------------------------
# spells.bmp: 256 x 256. Effect pictures at the spell table's picstart cells, explosion frames 1-3, gas
# frames 32-34, and an icon for every spell at 40 + spell row.

def burst(p, radius, outer, inner, core, rays, seed):
    r = Rnd(seed)
    for k in range(rays):
        a = 2 * math.pi * k / rays + r.uniform() * 0.3
        length = radius * (0.8 + 0.4 * r.uniform())
        p.poly([(16 + 2 * math.cos(a + 1.5), 16 + 2 * math.sin(a + 1.5)),
                (16 + length * math.cos(a), 16 + length * math.sin(a)),
                (16 + 2 * math.cos(a - 1.5), 16 + 2 * math.sin(a - 1.5))], outer)
    p.ellipse(16, 16, radius * 0.6, radius * 0.6, outer)
    p.ellipse(16, 16, radius * 0.42, radius * 0.42, inner)
    p.ellipse(16, 16, radius * 0.2, radius * 0.2, core)


def cloud(p, c, n, spread, seed):
    r = Rnd(seed)
    for _ in range(n):
        p.ellipse(16 + r.int(-spread, spread), 16 + r.int(-spread, spread), r.int(3, 6), r.int(3, 5), c, 0.5)


def sparkle(p, size, c='magic_l', seed=1):
    r = Rnd(seed)
    for _ in range(5):
        x, y = r.int(5, 26), r.int(5, 26)
        s = r.int(1, size)
        p.line(x - s, y, x + s, y, c)
        p.line(x, y - s, x, y + s, c)
        p.put(x, y, 'white')


def rune_circle(p, c, inner=None):
    for t in range(80):
        a = 2 * math.pi * t / 80
        p.put(16 + 12 * math.cos(a), 16 + 12 * math.sin(a), c)
        p.put(16 + 11 * math.cos(a), 16 + 11 * math.sin(a), scale(col(c), 0.7))
    if inner:
        inner(p)


SPELL_EFFECTS = {
    1: lambda p: burst(p, 9, 'holy', 'lamp_l', 'white', 8, 1),
    2: lambda p: burst(p, 12, 'fire', 'fire_l', 'lamp_l', 10, 2),
    3: lambda p: (burst(p, 15, 'ember', 'fire', 'fire_l', 12, 3), cloud(p, 'ash', 3, 9, 3)),
    4: lambda p: (p.ellipse(18, 14, 7, 7, 'fire', 0.5), p.ellipse(18, 14, 4, 4, 'fire_l'), p.poly([(12, 16), (3, 27), (15, 19)], 'ember'),
                  p.poly([(14, 19), (6, 29), (18, 20)], 'fire')),
    5: lambda p: (p.ellipse(16, 16, 7, 7, 'ice', 0.6), p.ellipse(14, 14, 3, 3, 'ice_l'), sparkle(p, 2, 'white', 5)),
    6: lambda p: burst(p, 8, 'ice_d', 'ice', 'ice_l', 6, 6),
    7: lambda p: burst(p, 12, 'ice_d', 'ice', 'ice_l', 8, 7),
    8: lambda p: (burst(p, 14, 'ice', 'ice_l', 'white', 10, 8), sparkle(p, 2, 'white', 8)),
    9: lambda p: (cloud(p, (120, 170, 150), 4, 5, 9), p.ellipse(16, 14, 4, 4, 'bone'), p.put(15, 14, 'glow'), p.put(18, 14, 'glow'),
                  sparkle(p, 2, 'glow', 9)),
    10: lambda p: sparkle(p, 3, 'magic_l', 10),
    11: lambda p: sparkle(p, 4, 'lamp_l', 11),
    12: lambda p: rune_circle(p, 'glow', lambda q: (q.ellipse(16, 16, 7, 7, (40, 90, 60)), sparkle(q, 2, 'glow', 12))),
    13: lambda p: (p.poly([(16, 4), (23, 16), (16, 26), (9, 16)], 'venom'), p.ellipse(16, 18, 7, 8, 'venom', 0.6),
                   p.rect(15, 12, 17, 24, 'white'), p.rect(11, 17, 21, 19, 'white')),
    14: lambda p: (rune_circle(p, 'reed_l'), reeds(p, 14, 8, 'reed_l', False, 9, 23, 26, (10, 16))),
    15: lambda p: (p.ellipse(12, 13, 5, 5, 'blood_l', 0.6), p.ellipse(20, 13, 5, 5, 'blood_l', 0.6),
                   p.poly([(7, 15), (25, 15), (16, 27)], 'blood_l'), sparkle(p, 2, 'white', 15)),
    16: lambda p: (p.rect(10, 14, 22, 26, 'magic'), [p.rect(10 + k * 3, 6 + (k % 2) * 2, 12 + k * 3, 15, 'magic') for k in range(4)],
                   p.rect(22, 17, 26, 20, 'magic'), p.rect(12, 16, 20, 24, 'magic_l')),
    17: lambda p: (p.ellipse(16, 16, 11, 6, 'gold'), p.ellipse(16, 16, 5, 5, 'gold_d'), p.ellipse(16, 16, 2, 2, 'ink'),
                   sparkle(p, 2, 'lamp_l', 17)),
    18: lambda p: ([p.line(16, 16, 16 + 12 * math.cos(k * math.pi / 3), 16 + 12 * math.sin(k * math.pi / 3), 'ice', 2) for k in range(6)],
                   [p.line(16 + 7 * math.cos(k * math.pi / 3), 16 + 7 * math.sin(k * math.pi / 3),
                           16 + 10 * math.cos(k * math.pi / 3 + 0.4), 16 + 10 * math.sin(k * math.pi / 3 + 0.4), 'ice_l') for k in range(6)],
                   p.ellipse(16, 16, 3, 3, 'white')),
    19: lambda p: [p.put(16 + (t / 6.0) * math.cos(t / 4.0), 16 + (t / 6.0) * math.sin(t / 4.0), 'cloth_p' if t % 8 < 5 else 'magic_l')
                   for t in range(80)] + [p.line(16 + (t / 6.0) * math.cos(t / 4.0), 16 + (t / 6.0) * math.sin(t / 4.0),
                                                 17 + (t / 6.0) * math.cos(t / 4.0), 16 + (t / 6.0) * math.sin(t / 4.0), (200, 120, 220))
                                          for t in range(0, 80, 2)],
    20: lambda p: (draw_weapon(p, 'hammer', (8, 25), (24, 9)), sparkle(p, 2, 'lamp_l', 20)),
    21: lambda p: (p.ellipse(16, 22, 12, 5, 'mud', 0.5), [p.put(16 + (t / 8.0) * math.cos(t / 3.0), 22 + (t / 18.0) * math.sin(t / 3.0), 'peat_d')
                                                          for t in range(70)], p.ellipse(11, 12, 2, 2, 'mud'), p.ellipse(20, 9, 1.5, 1.5, 'mud')),
    22: lambda p: ([p.line(4 + k, 8 + k * 5, 26 - k, 8 + k * 5, 'white' if k % 2 else 'magic_l') for k in range(4)],
                   p.poly([(24, 4), (29, 16), (24, 28), (26, 16)], 'magic_l')),
    23: lambda p: (burst(p, 13, 'blood', 'blood_l', 'fire_l', 7, 23), p.rect(12, 12, 15, 14, 'ink'), p.rect(18, 12, 21, 14, 'ink')),
    32: lambda p: cloud(p, 'gas', 4, 4, 32),
    33: lambda p: cloud(p, 'gas', 7, 8, 33),
    34: lambda p: (cloud(p, scale(PAL['gas'], 0.8), 9, 11, 34), cloud(p, 'gas', 3, 5, 35)),
}

# The effect picture shown on each spell's icon, in spell-table order.
SPELL_ICON_EFFECT = [4, 5, 9, 12, 1, 13, 14, 15, 16, 10, 17, 18, 19, 20, 21, 22, 23]


def make_spells():
    sheet = Sheet(256, 256)
    effects = {}
    for index, draw in SPELL_EFFECTS.items():
        effects[index] = sprite(draw, outline=False)
        sheet.place(index, effects[index])
    for row, effect in enumerate(SPELL_ICON_EFFECT):
        icon = Pic(CELL, CELL)
        for y in range(CELL):
            icon.rect(0, y, CELL, y + 1, mix(PAL['frame_d'], PAL['night'], y / 31.0))
        icon.blit(effects[effect], 0, 0)
        icon.bevel(0, 0, CELL, CELL, 'frame_l', 'frame_d')
        icon.bevel(1, 1, CELL - 1, CELL - 1, 'brass', 'frame')
        sheet.place(40 + row, icon)
    return sheet.pic


# ---------------------------------------------------------------------------------------------
# Screens: the game-screen frame, the main menu and their small companions.

# A 5 x 7 letter grid for the few words painted into pictures.
GLYPHS = {
    'K': ['X...X', 'X..X.', 'X.X..', 'XX...', 'X.X..', 'X..X.', 'X...X'],
    'E': ['XXXXX', 'X....', 'X....', 'XXXX.', 'X....', 'X....', 'XXXXX'],
    'S': ['.XXXX', 'X....', 'X....', '.XXX.', '....X', '....X', 'XXXX.'],
    'T': ['XXXXX', '..X..', '..X..', '..X..', '..X..', '..X..', '..X..'],
    'R': ['XXXX.', 'X...X', 'X...X', 'XXXX.', 'X.X..', 'X..X.', 'X...X'],
    'U': ['X...X', 'X...X', 'X...X', 'X...X', 'X...X', 'X...X', '.XXX.'],
    'N': ['X...X', 'XX..X', 'X.X.X', 'X..XX', 'X...X', 'X...X', 'X...X'],
    '?': ['.XXX.', 'X...X', '....X', '..XX.', '..X..', '.....', '..X..'],
    'I': ['.XXX.', '..X..', '..X..', '..X..', '..X..', '..X..', '.XXX.'],
    '!': ['..X..', '..X..', '..X..', '..X..', '..X..', '.....', '..X..'],
}


def text(pic, x, y, word, c, size=1, shadow=None, gap=None):
    advance = 5 * size + (size if gap is None else gap)
    for k, ch in enumerate(word):
        rows = GLYPHS[ch]
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == 'X':
                    px, py = x + k * advance + i * size, y + j * size
                    if shadow:
                        pic.rect(px + size, py + size, px + 2 * size, py + 2 * size, shadow)
                    pic.rect(px, py, px + size, py + size, c)
    return advance * len(word) - (advance - 5 * size)


def wood_fill(pic, x0, y0, x1, y1, seed, base='frame'):
    """Dark timber boards running across, with wavy grain, knots and a joint every 40 pixels."""
    r = Rnd(seed)
    base = col(base)
    layers = lattice(seed, 16)
    for y in range(y0, y1):
        for x in range(x0, x1):
            wave = 6 * noise(layers, 16, x * 0.25, y, 8)
            grain = 0.5 + 0.5 * math.sin((y + wave) * 1.3)
            v = 0.82 + 0.22 * grain + 0.08 * (r.uniform() - 0.5)
            if y % 40 == 0:
                v = 0.55
            elif y % 40 == 1:
                v = 1.25
            pic.p[y * pic.w + x] = scale(base, v)
    for _ in range((x1 - x0) * (y1 - y0) // 9000):
        kx, ky = r.int(x0 + 4, x1 - 5), r.int(y0 + 4, y1 - 5)
        pic.ellipse(kx, ky, 3, 1.6, scale(base, 0.6))
        pic.ellipse(kx, ky, 1.5, 0.8, scale(base, 0.45))


def inset(pic, x, y, w, h, fill='night', depth=2):
    """A sunken panel: dark inside, shadowed top-left edge and lit bottom-right edge, brass rim around."""
    pic.frame(x - depth - 1, y - depth - 1, x + w + depth + 1, y + h + depth + 1, 'brass')
    for d in range(depth):
        pic.bevel(x - depth + d, y - depth + d, x + w + depth - d, y + h + depth - d, 'frame_d', 'frame_l')
    if fill:
        pic.rect(x, y, x + w, y + h, fill)


def stud(pic, x, y):
    pic.ellipse(x, y, 3, 3, 'brass', 0.8)
    pic.put(x - 1, y - 1, 'lamp_l')


def make_interface():
    pic = Pic(1024, 1024, (0, 0, 0))
    wood_fill(pic, 0, 0, 800, 600, 5, (92, 70, 44))
    # The top strip for the version and the clock, and the hero-name strip.
    inset(pic, 4, 1, 228, 16, (24, 22, 18), 1)
    inset(pic, 475, 2, 178, 15, (24, 22, 18), 1)
    inset(pic, 660, 1, 134, 17, (24, 22, 18), 1)
    # The map view (its bottom 20 pixels carry the status line) and the message log.
    inset(pic, 5, 20, 640, 480, (0, 0, 0), 3)
    inset(pic, 7, 511, 636, 81, (16, 18, 16), 2)
    for y in range(511, 592, 2):
        pic.rect(7, y, 643, y + 1, (20, 22, 19))
    # The right column: meters, state panel, quick spells, the button sockets and the mini-map box.
    inset(pic, 660, 27, 134, 114, (22, 22, 20), 2)
    inset(pic, 660, 160, 128, 198, (30, 28, 22), 2)
    for i in range(4):
        inset(pic, 658 + 33 * i, 378, 32, 32, (12, 14, 16), 1)
    for row in (431, 465):
        for x in (662, 694, 726, 758):
            inset(pic, x - 1, row - 1, 30, 30, (12, 12, 10), 1)
    inset(pic, 660, 515, 129, 75, (10, 14, 14), 2)
    # Reed carvings and brass studs on the frame.
    for x0, x1, y in ((12, 640, 505), (664, 790, 148), (664, 790, 368), (664, 790, 420), (664, 790, 505)):
        for x in range(x0, x1, 6):
            pic.line(x, y + 3, x + 3, y - 2, 'frame_l')
            pic.put(x + 3, y - 3, 'reed')
    for x, y in ((3, 596), (648, 596), (648, 505), (796, 596), (796, 22), (652, 22), (652, 150), (652, 368)):
        stud(pic, x, y)
    # Two hanging lanterns beside the hero name.
    lantern(pic, 655, 4)
    return pic


def make_menu():
    pic = Pic(1024, 1024, (0, 0, 0))
    horizon = 350
    sky = [(14, 16, 34), (40, 36, 70), (120, 70, 80), (220, 130, 70)]
    for y in range(horizon):
        t = y / float(horizon)
        k = min(2, int(t * 3))
        pic.rect(0, y, 800, y + 1, mix(sky[k], sky[k + 1], t * 3 - k))
    r = Rnd(2024)
    for _ in range(90):
        x, y = r.int(0, 799), r.int(0, 170)
        pic.put(x, y, mix((220, 220, 240), sky[0], y / 200.0))
    pic.ellipse(640, 90, 26, 26, (240, 230, 200), 0.3)
    pic.ellipse(650, 84, 22, 22, mix(sky[1], sky[0], 0.5))
    # Far fen banks and the leaning tower of black glass.
    for x in range(800):
        h = int(16 + 10 * math.sin(x / 57.0) + 6 * math.sin(x / 23.0 + 1))
        pic.rect(x, horizon - h, x + 1, horizon, (30, 30, 38))
    def lean(x, y):
        return (x + (horizon - y) * 0.16, y)
    tower = [(180, horizon), (194, 180), (208, 136), (222, 132), (234, 180), (252, horizon)]
    pic.poly([lean(x, y) for x, y in tower], PAL['glass'])
    pic.poly([lean(x, y) for x, y in ((196, horizon), (204, 182), (213, 140), (217, 140), (212, 182), (210, horizon))],
             PAL['glass_l'])
    for y in (190, 235, 280):
        x, _ = lean(212, y)
        pic.rect(x, y, x + 6, y + 8, (150, 120, 220))
    # Stilt houses of the town with lit windows and lanterns.
    for k, (x, w, h) in enumerate(((320, 70, 50), (400, 56, 40), (470, 84, 58), (580, 60, 44), (660, 90, 54))):
        base = horizon - 8
        for sx in range(x + 4, x + w, 14):
            pic.rect(sx, base, sx + 3, horizon + 12, (24, 20, 18))
        pic.rect(x, base - h, x + w, base, (34, 28, 26))
        pic.poly([(x - 8, base - h), (x + w // 2, base - h - 30), (x + w + 8, base - h)], (48, 42, 28))
        for wx in range(x + 8, x + w - 8, 20):
            pic.rect(wx, base - h + 14, wx + 8, base - h + 24, PAL['lamp'])
            pic.rect(wx + 3, base - h + 14, wx + 4, base - h + 24, (120, 80, 40))
        pic.rect(x - 4, base, x + w + 4, base + 3, (40, 32, 26))
    # Dark water with the reflections of sky, windows and tower.
    for y in range(horizon, 600):
        t = (y - horizon) / float(600 - horizon)
        pic.rect(0, y, 800, y + 1, mix((60, 50, 70), PAL['water_d'], min(1.0, t * 1.6)))
    for _ in range(400):
        y = r.int(horizon + 2, 590)
        x = r.int(0, 790)
        n = r.int(6, 30)
        src = pic.get(x, 2 * horizon - y) if 2 * horizon - y >= 0 else None
        c = mix(src or PAL['water'], PAL['water_d'], 0.4 + 0.5 * (y - horizon) / 250.0)
        pic.rect(x, y, x + n, y + 1, c)
    for wx in (336, 356, 478, 498, 518, 596, 676, 696, 716):
        for k in range(6):
            pic.rect(wx - 2 + r.int(-2, 2), horizon + 14 + k * 6, wx + 6 + r.int(-2, 2), horizon + 15 + k * 6, mix(PAL['lamp'], PAL['water'], k / 7.0))
    # Reeds in the foreground.
    for _ in range(260):
        x = r.int(-10, 810)
        if 520 < x < 660:
            continue
        h = r.int(60, 200)
        lean = r.int(-20, 20)
        c = mix((20, 22, 14), (60, 56, 30), r.uniform())
        pic.line(x, 600, x + lean, 600 - h, c, 2)
        if r.int(0, 3) == 0:
            pic.rect(x + lean - 2, 600 - h - 2, x + lean + 2, 600 - h + 12, (40, 28, 20))
    # Title, the panel behind the buttons and the light strip under the notice line.
    text(pic, 60, 40, 'KESTRUNE', (60, 40, 20), 8)
    text(pic, 56, 36, 'KESTRUNE', PAL['lamp'], 8, None)
    pic.rect(56, 96, 56 + 6 * 8 * 8 - 8, 100, PAL['brass'])
    pic.rect(528, 186, 652, 444, (22, 20, 18))
    inset(pic, 532, 190, 116, 250, (34, 30, 26), 2)
    for k in range(6):
        pic.rect(538, 232 + 40 * k - 4, 642, 232 + 40 * k - 3, (50, 44, 36))
    lantern(pic, 536, 176)
    lantern(pic, 644, 176)
    pic.rect(446, 566, 700, 600, (200, 186, 150))
    pic.rect(446, 566, 700, 568, PAL['brass'])
    pic.rect(446, 566, 448, 600, PAL['brass'])
    pic.rect(700, 556, 800, 600, (22, 20, 18))
    return pic


def make_logo():
    pic = Pic(128, 32, (0, 0, 0))
    pic.rect(0, 0, 88, 31, (30, 26, 20))
    pic.frame(0, 0, 88, 31, 'brass')
    pic.frame(1, 1, 87, 30, 'frame_d')
    text(pic, 1, 8, 'KESTRUNE', PAL['lamp'], 2, (60, 40, 20), gap=1)
    pic.rect(4, 25, 84, 26, 'reed_d')
    return pic


def make_panel_a():
    pic = Pic(128, 256, (0, 0, 0))
    for y in range(198):
        pic.rect(0, y, 128, y + 1, mix((44, 40, 30), (28, 26, 20), y / 197.0))
    r = Rnd(11)
    for _ in range(300):
        pic.put(r.int(1, 126), r.int(0, 197), (52, 48, 36))
    for y in range(17, 198, 17):
        pic.rect(4, y - 1, 124, y, (56, 50, 38))
    pic.rect(0, 0, 1, 198, 'frame_l')
    pic.rect(127, 0, 128, 198, 'frame_d')
    pic.rect(0, 0, 128, 1, 'brass')
    return pic


def make_panel_b():
    pic = Pic(128, 2, 'brass')
    pic.rect(0, 1, 128, 2, 'frame_d')
    return pic


def make_dialog():
    pic = Pic(512, 512)
    tile = ground(600, (176, 160, 120), (214, 200, 160), 0.6)
    for y in range(512):
        for x in range(512):
            pic.p[y * 512 + x] = tile.p[(y % 32) * 32 + x % 32]
    pic.frame(0, 0, 512, 512, 'frame')
    pic.frame(2, 2, 510, 510, 'brass')
    reeds(pic, 601, 30, 'reed_d', True, 8, 120, 505, (40, 90))
    return pic


def make_equipm():
    pic = Pic(256, 256, KEY)

    def figure(p):
        c = (58, 54, 44)
        p.ellipse(75, 24, 13, 15, c)
        p.rect(70, 36, 81, 44, c)
        p.poly([(46, 46), (104, 46), (98, 100), (52, 100)], c)
        p.poly([(46, 46), (34, 50), (26, 98), (36, 100), (44, 62)], c)
        p.poly([(104, 46), (116, 50), (124, 98), (114, 100), (106, 62)], c)
        p.poly([(54, 100), (96, 100), (94, 146), (80, 146), (75, 112), (70, 146), (56, 146)], c)
    fig = Pic(150, 150)
    fig.rect(0, 0, 150, 150, (30, 28, 22))
    fig.frame(0, 0, 150, 150, 'brass')
    figure(fig)
    pic.blit(fig, 0, 0)
    return pic


def make_cell():
    pic = Pic(32, 32, (26, 24, 20))
    pic.bevel(0, 0, 32, 32, 'frame_d', 'frame_l')
    pic.bevel(1, 1, 31, 31, (18, 16, 14), (70, 62, 46))
    return pic


def make_reveal():
    sheet = Sheet(128, 32, keyed=False)
    for k in range(3):
        fog = ground(700 + k, (8, 10, 12), (26, 30, 32), 0.9)
        speckle(fog, 710 + k, [(34, 38, 40), (14, 16, 18)], 20)
        sheet.place(k, fog)
    return sheet.pic


def make_worldmap():
    """A chart of the province: seven world cells across, three down, over 512 x 355 pixels."""
    pic = Pic(512, 512, (0, 0, 0))
    paper = ground(800, (190, 172, 128), (222, 206, 164), 0.5)
    for y in range(355):
        for x in range(512):
            pic.p[y * 512 + x] = paper.p[(y % 32) * 32 + x % 32]
    cw, ch = 512 / 7.0, 355 / 3.0
    sea = (120, 150, 150)
    r = Rnd(801)
    # The sea everywhere, the northern shore with its lands, the tower isle chain in the south.
    for y in range(355):
        for x in range(512):
            gx, gy = x / cw, y / ch
            shore = 0.95 + 0.12 * math.sin(x / 23.0) + 0.05 * math.sin(x / 7.0)
            isle = math.hypot(gx - int(gx) - 0.5, (gy - 2.5) * 1.65) < 0.42 and gx < 6.0
            land = (gy < shore and gx < 5.0 + 0.2 * math.sin(y / 11.0)) or isle
            if not land:
                pic.p[y * 512 + x] = mix(pic.p[y * 512 + x], sea, 0.55)
    for _ in range(140):
        x, y = r.int(0, 505), r.int(0, 350)
        if pic.get(x, y)[2] > pic.get(x, y)[0]:
            pic.rect(x, y, x + 5, y + 1, mix(sea, (255, 255, 255), 0.3))

    def at(cx, cy):
        return int((cx + 0.5) * cw), int((cy + 0.5) * ch)
    x, y = at(0, 0)
    for k in range(12):  # Cressel Downs: meadow tufts
        reeds(pic, 810 + k, 3, (80, 110, 50), False, x - 26 + k * 4, x - 22 + k * 4, y + 10 + (k % 3) * 6, (5, 9))
    x, y = at(1.5, 0)  # Odrenholm: houses on stilts
    for k in range(4):
        hx = x - 36 + k * 20
        pic.rect(hx, y - 6, hx + 12, y + 4, (110, 80, 50))
        pic.poly([(hx - 3, y - 6), (hx + 6, y - 14), (hx + 15, y - 6)], (150, 130, 70))
        pic.rect(hx + 2, y + 4, hx + 3, y + 10, (80, 60, 40))
        pic.rect(hx + 9, y + 4, hx + 10, y + 10, (80, 60, 40))
    x, y = at(3, 0)  # Wyrlace Wood
    for k in range(9):
        conifer(pic, x - 24 + (k % 5) * 12, y - 22 + (k // 5) * 16, y - 2 + (k // 5) * 16, (50, 86, 50), 6)
    x, y = at(4, 0)  # the Barrow of Ninefold Reeds
    pic.ellipse(x, y, 20, 11, (110, 120, 80), 0.5)
    pic.rect(x - 3, y - 10, x + 3, y, (90, 90, 86))
    reeds(pic, 820, 14, (90, 84, 40), True, x - 28, x + 28, y + 16, (8, 14))
    for k in range(6):  # Vetchen Tower
        x, y = at(k, 2)
        if k == 0:
            pic.poly([(x - 8, y + 24), (x - 2, y - 30), (x + 4, y - 34), (x + 8, y + 24)], PAL['glass'])
            pic.line(x - 1, y - 28, x - 4, y + 22, PAL['glass_l'])
        else:
            rock(pic, x, y + 10, 9, 5, (130, 120, 100), 830 + k)
    # A compass rose and a frame.
    x, y = 470, 300
    pic.poly([(x, y - 22), (x + 5, y), (x, y + 22), (x - 5, y)], (80, 50, 30))
    pic.poly([(x - 22, y), (x, y - 5), (x + 22, y), (x, y + 5)], (120, 90, 60))
    pic.frame(0, 0, 512, 355, (80, 60, 40))
    pic.frame(3, 3, 509, 352, (120, 96, 60))
    return pic


def make_worldmap_marker():
    pic = Pic(16, 16, KEY)
    pic.poly([(8, 1), (14, 8), (8, 15), (2, 8)], 'ink')
    pic.poly([(8, 3), (12, 8), (8, 13), (4, 8)], (220, 40, 30))
    pic.rect(7, 7, 9, 9, 'lamp_l')
    return pic


BUTTON_ICONS = [
    lambda p: (p.ellipse(14, 8, 4, 4, 'skin'), p.rect(9, 13, 19, 22, 'cloth_g'), p.rect(10, 22, 13, 26, 'peat'), p.rect(15, 22, 18, 26, 'peat')),
    lambda p: (p.ellipse(14, 17, 9, 8, (150, 110, 70), 0.6), p.rect(10, 6, 18, 10, (150, 110, 70)), p.line(9, 10, 19, 10, 'peat', 2)),
    lambda p: book(p, 'cloth_b', 'magic_l'),
    lambda p: (draw_weapon(p, 'sword', (5, 23), (23, 5)), draw_weapon(p, 'pick', (23, 23), (5, 5))),
    lambda p: (p.rect(4, 6, 24, 22, (200, 180, 130)), p.line(6, 18, 12, 10, 'blood_l'), p.line(12, 10, 20, 14, 'blood_l'),
               p.ellipse(20, 14, 1.5, 1.5, 'ink'), p.rect(4, 6, 24, 7, (160, 140, 100))),
    lambda p: (box(p, 5, 8, 23, 22, 'wood', 5), p.rect(5, 12, 23, 13, 'iron'), p.rect(12, 13, 16, 17, 'gold')),
    lambda p: (p.ellipse(14, 14, 9, 9, 'cloth_b', 0.5), text(p, 12, 10, '?', 'white')),
    lambda p: ([p.line(14, 14, 14 + 10 * math.cos(k * math.pi / 4), 14 + 10 * math.sin(k * math.pi / 4), 'iron', 3) for k in range(8)],
               p.ellipse(14, 14, 7, 7, 'iron', 0.6), p.ellipse(14, 14, 3, 3, 'iron_d')),
]


def make_buttons():
    pic = Pic(512, 128, KEY)
    for k, draw in enumerate(BUTTON_ICONS):
        for hovered in (False, True):
            b = Pic(28, 28)
            base = (64, 56, 40) if not hovered else (104, 88, 52)
            for y in range(28):
                b.rect(0, y, 28, y + 1, mix(scale(base, 1.25), scale(base, 0.8), y / 27.0))
            icon = Pic(28, 28)
            draw(icon)
            icon.outline()
            if hovered:
                icon.map(lambda v: scale(v, 1.2))
            b.blit(icon, 0, 0)
            b.bevel(0, 0, 28, 28, 'lamp_l' if hovered else 'frame_l', 'frame_d')
            pic.blit(b, 78 + 28 * k, 88 if hovered else 60)
    return pic


def make_invbtn():
    pic = Pic(128, 32, KEY)
    icons = [
        lambda p: (p.line(4, 4, 13, 13, 'blood_l', 2), p.line(13, 4, 4, 13, 'blood_l', 2)),
        lambda p: (p.rect(3, 4, 15, 14, 'bone'), p.rect(8, 4, 10, 14, 'cloth_r'), [p.rect(4, y, 8, y + 1, 'stone_d') for y in (7, 10)]),
        lambda p: (p.ellipse(9, 10, 5, 5, (190, 40, 34), 0.7), p.line(9, 5, 10, 2, 'wood_d')),
        lambda p: (p.poly([(9, 2), (14, 10), (9, 15), (4, 10)], 'water_l'), p.ellipse(9, 11, 4.5, 4, 'water_l', 0.6)),
        lambda p: (p.ellipse(9, 9, 5, 5, 'iron', 0.6), p.ellipse(9, 9, 2, 2, 'iron_d'), p.line(9, 2, 9, 16, 'iron', 2), p.line(2, 9, 16, 9, 'iron', 2)),
    ]
    for k, draw in enumerate(icons):
        b = Pic(18, 18, (60, 54, 40))
        icon = Pic(18, 18)
        draw(icon)
        icon.outline()
        b.blit(icon, 0, 0)
        b.bevel(0, 0, 18, 18, 'frame_l', 'frame_d')
        pic.blit(b, 18 * k, 0)
    return pic


def make_cursors():
    sheet = Sheet(128, 32)
    arrow = Pic(32, 32)
    arrow.poly([(0, 0), (0, 17), (4, 13), (8, 21), (11, 19), (7, 12), (12, 12)], 'white')
    arrow.poly([(1, 2), (1, 14), (4, 11), (8, 18), (9, 17), (5, 10), (9, 10)], PAL['lamp'])
    arrow.outline()
    sheet.place(0, arrow)
    target = Pic(32, 32)
    for t in range(60):
        a = 2 * math.pi * t / 60
        target.put(16 + 8 * math.cos(a), 15 + 8 * math.sin(a), 'blood_l')
    for x0, x1 in ((4, 12), (21, 29)):
        target.rect(x0, 15, x1, 16, 'blood_l')
    for y0, y1 in ((3, 11), (20, 28)):
        target.rect(16, y0, 17, y1, 'blood_l')
    target.put(16, 15, 'white')
    target.outline()
    sheet.place(1, target)
    busy = Pic(32, 32)
    busy.rect(8, 3, 24, 6, 'wood')
    busy.rect(8, 26, 24, 29, 'wood')
    busy.poly([(10, 6), (22, 6), (17, 16), (22, 26), (10, 26), (15, 16)], (190, 210, 210))
    busy.poly([(12, 7), (20, 7), (16, 13)], 'sand')
    busy.poly([(16, 20), (21, 25), (11, 25)], 'sand')
    busy.outline()
    sheet.place(2, busy)
    return sheet.pic


def make_logicon(warning):
    pic = Pic(8, 16, KEY)
    if warning:
        pic.poly([(4, 1), (8, 14), (0, 14)], (230, 170, 40))
        pic.rect(3, 5, 5, 10, 'ink')
        pic.rect(3, 11, 5, 13, 'ink')
    else:
        pic.ellipse(4, 8, 4, 6.5, (60, 110, 200))
        pic.rect(3, 3, 5, 5, 'white')
        pic.rect(3, 6, 5, 13, 'white')
    return pic


def make_editor():
    sheet = Sheet(128, 32)
    drag = Pic(32, 32)
    for x in range(0, 32, 4):
        drag.rect(x, 0, x + 2, 1, 'lamp_l')
        drag.rect(x, 31, x + 2, 32, 'lamp_l')
        drag.rect(0, x, 1, x + 2, 'lamp_l')
        drag.rect(31, x, 32, x + 2, 'lamp_l')
    sheet.place(0, drag)
    eraser = sprite(lambda p: (p.poly([(6, 20), (18, 8), (27, 17), (15, 29)], (230, 140, 150)),
                               p.poly([(6, 20), (11, 15), (20, 24), (15, 29)], (120, 140, 210))))
    sheet.place(1, eraser)
    props = sprite(lambda p: (p.rect(6, 4, 24, 28, 'bone'), [p.rect(9, y, 21, y + 2, 'stone_d') for y in (8, 13, 18, 23)],
                              draw_weapon(p, 'stiletto', (12, 30), (28, 10))))
    sheet.place(2, props)
    erase_drag = Pic(32, 32)
    for x in range(0, 32, 4):
        erase_drag.rect(x, 0, x + 2, 1, 'blood_l')
        erase_drag.rect(x, 31, x + 2, 32, 'blood_l')
        erase_drag.rect(0, x, 1, x + 2, 'blood_l')
        erase_drag.rect(31, x, 32, x + 2, 'blood_l')
    erase_drag.line(8, 8, 23, 23, 'blood_l')
    erase_drag.line(23, 8, 8, 23, 'blood_l')
    sheet.place(3, erase_drag)
    return sheet.pic


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..',
                                                              'content', 'Graphics')
    os.makedirs(out, exist_ok=True)
    for name, make in PICTURES:
        write_bmp(os.path.join(out, name), make())


PICTURES = [
    ('terrain.bmp', make_terrain),
    ('objects.bmp', make_objects),
    ('hero.bmp', make_hero),
    ('monsters.bmp', make_monsters),
    ('npc.bmp', make_npc),
    ('items.bmp', make_items),
    ('spells.bmp', make_spells),
    ('interface.bmp', make_interface),
    ('menu.bmp', make_menu),
    ('logo.bmp', make_logo),
    ('panel_a.bmp', make_panel_a),
    ('panel_b.bmp', make_panel_b),
    ('dialog.bmp', make_dialog),
    ('equipm.bmp', make_equipm),
    ('cell.bmp', make_cell),
    ('reveal.bmp', make_reveal),
    ('worldmap.bmp', make_worldmap),
    ('worldmap_m.bmp', make_worldmap_marker),
    ('buttons.bmp', make_buttons),
    ('invbtn.bmp', make_invbtn),
    ('cursors.bmp', make_cursors),
    ('logicon1.bmp', lambda: make_logicon(True)),
    ('logicon2.bmp', lambda: make_logicon(False)),
    ('editor.bmp', make_editor),
]

if __name__ == '__main__':
    main()
