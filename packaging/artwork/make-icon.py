#!/usr/bin/env python3
# Draws the program icon (a scope trace on a dark rounded screen) as PNG files.
import math, struct, zlib, sys

def render(size):
    px = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]
    r = size * 0.18
    def inside_round(x, y):
        cx = min(max(x, r), size - r); cy = min(max(y, r), size - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    for y in range(size):
        for x in range(size):
            if inside_round(x + 0.5, y + 0.5):
                t = y / size
                px[y][x] = (int(18 - 10 * t), int(34 - 18 * t), int(62 - 34 * t), 255)
    m = size * 0.12
    grid = (44, 90, 78, 255)
    for i in range(5):
        gx = int(m + i * (size - 2 * m) / 4)
        for y in range(int(m), int(size - m)):
            px[y][gx] = grid
        gy = int(m + i * (size - 2 * m) / 4)
        for x in range(int(m), int(size - m)):
            px[gy][x] = grid
    w = max(1.2, size / 40)
    for sx in range(int(m) * 4, int(size - m) * 4):
        x = sx / 4
        t = (x - m) / (size - 2 * m)
        yv = size / 2 - math.sin(t * 4 * math.pi) * math.exp(-1.2 * t) * (size * 0.3)
        for yy in range(int(yv - w - 1), int(yv + w + 2)):
            for xx in (int(x),):
                if 0 <= yy < size and 0 <= xx < size:
                    d = abs(yy + 0.5 - yv)
                    if d <= w:
                        px[yy][xx] = (96, 255, 146, 255)
    raw = b''.join(b'\x00' + bytes(c for p in row for c in p) for row in px)
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) + \
        chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')

open(sys.argv[1], 'wb').write(render(int(sys.argv[2])))
