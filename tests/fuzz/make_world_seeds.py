#!/usr/bin/env python3
"""Writes the seed corpora of location_fuzz and world_fuzz: small location streams
(corpus/location/) and world files, the 8-byte head and the stream (corpus/world/),
in the stored forms of the game. Run from anywhere:
    python3 tests/fuzz/make_world_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text(s):
    """A stream string: u32 count, then UTF-16LE units."""
    return struct.pack('<I', len(s)) + s.encode('utf-16-le')


def layer(w, h, cell, fmt):
    return struct.pack('<I', (h << 16) | w) + b''.join(struct.pack(fmt, cell(x, y)) for y in range(h) for x in range(w))


def item(kind, count, flags=0, material=0):
    return struct.pack('<HIHHBBBBBI', kind, count, 10, 2, 1, 3, 0, flags, material, 0)


def special(present, kind, value, param, data):
    return struct.pack('<BBHHHII', present, 0, kind, value, 0, param, len(data)) + data


def sign_text(s):
    out = bytearray(4 * len(s))
    for i, c in enumerate(s):
        out[2 * i:2 * i + 2] = struct.pack('<H', ord(c))
    return bytes(out)


def monster(kind, hp, x, y, index, enemies=(), present=1):
    block = struct.pack('<BHHHHHIiiBBBBBHHHBII', 0, kind, hp, 1, 3, index, 0, x, y, 0, 0, 0, 0, 50, 0, 0, 0,
                        present, 1 if enemies else 0, 0)
    assert len(block) == 43
    states = struct.pack('<I', 0)
    friends = struct.pack('<I', 0)
    enemies = struct.pack('<I', len(enemies)) + b''.join(struct.pack('<I', e) for e in enemies)
    return block + states + friends + enemies + struct.pack('<I', index)


def npc(kind, x, y, index, npc_index):
    out = monster(kind, 10, x, y, index)
    out += struct.pack('<I', 0)  # script variables
    out += struct.pack('<I', 1) + item(12, 3)
    out += text('Brisca') + text('npc.k') + text('a.map')
    return out + struct.pack('<HHHH', npc_index, 30, 30, 0)


def location(w, h, items=(), specials=(), creatures=(), effects=()):
    out = b'MAP' + struct.pack('<H', 3) + text('Seed') + text('a.map')
    out += struct.pack('<HBHHHBiiQ', 0x2, 0, w, h, 1, 0, 0, -1, 0)
    out += layer(w, h, lambda x, y: (x + y) % 3, '<H')
    out += layer(w, h, lambda x, y: 0 if (x * y) % 4 == 3 else 0xFFFE, '<H')
    out += layer(w, h, lambda x, y: 0, '<B')
    out += struct.pack('<I', len(items)) + b''.join(struct.pack('<HHI', x, y, len(s)) + b''.join(s) for x, y, s in items)
    out += struct.pack('<I', len(specials)) + b''.join(struct.pack('<HH', x, y) + s for x, y, s in specials)
    out += struct.pack('<I', len(creatures)) + b''.join(struct.pack('<H', k) for k, _ in creatures)
    out += struct.pack('<I', len(creatures)) + b''.join(c for _, c in creatures)
    out += struct.pack('<I', len(effects)) + b''.join(struct.pack('<II', t, v) + bytes(12) for t, v in effects)
    return out


def world(w, h):
    out = b'WORLD' + bytes([2, 0, 0]) + text('Seed') + text('') + text('') + text('') + text('') + text('en pl')
    out += struct.pack('<HH', w, h) + bytes(5)
    for y in range(h):
        for x in range(w):
            town = (x, y) == (0, 0)
            out += text('Town' if town else '') + text('a.map' if town else '') + text('town' if town else '%u,%u' % (x, y))
            out += struct.pack('<HHHHHBBBHHiiiH', 20, 15, x, y, 0 if town else 6, 0 if town else 1, 1, 0, 0, 0, 0, 0,
                               1 | (8 if town else 0), 10)
            out += struct.pack('<H', 10) + text('') + text('worldpart0') + text('') + struct.pack('<I', 0)
    return out


def write(folder, name, data):
    path = os.path.join(HERE, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


write('location', 'empty.map', location(3, 2))
write('location', 'items.map', location(4, 3, items=[(1, 1, [item(10, 2), item(11, 1, 0x3F, 9)]), (3, 2, [item(50001, 1)])]))
write('location', 'specials.map', location(4, 3, specials=[
    (0, 0, special(1, 1, 19, 0x00070005, sign_text('a.map'))),
    (1, 0, special(1, 2, 99, 0, struct.pack('<IHHH', 1, 0, 2, 5))),
    (2, 0, special(1, 3, 1, 0, sign_text('STR_SIGN_A'))),
    (3, 0, special(1, 4, 30, 0x00070007, struct.pack('<IB', 2, 1))),
    (0, 1, special(1, 5, 1, 0, b'')),
    (1, 1, special(1, 6, 1, 0, sign_text('trigger.k')))]))
write('location', 'creatures.map', location(8, 6, creatures=[
    (1, monster(0, 10, 1, 1, 0, enemies=[0xFFFF])),
    (1, monster(2, 10, 3, 2, 1)),
    (1, monster(0, 10, 7, 5, 2, present=0)),
    (2, npc(1, 6, 1, 3, 0))], effects=[(0, 0x80102030)]))
write('world', 'small.wld', world(2, 2))
write('world', 'wide.wld', world(5, 1))
