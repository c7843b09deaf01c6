#!/usr/bin/env python3
"""Scales a binary PPM (P6, maxval 255) with cubic B-spline interpolation.

Usage: bspline_resample.py IN.ppm WIDTH HEIGHT OUT.ppm

Each output pixel (x, y) samples the source at
    sx = (x + 0.5) * source width / WIDTH - 0.5, sy likewise,
source pixel centres lying at integer coordinates, and is the sum over
the 4 x 4 source pixels i = floor(sx) - 1 .. floor(sx) + 2 (j likewise)
of w(sx - i) * w(sy - j) * pixel(clamp(i), clamp(j)), indexes past an
edge clamped to it, with the cubic B-spline
    w(t) = (4 - 6t^2 + 3|t|^3) / 6   for |t| < 1
           (2 - |t|)^3 / 6           for 1 <= |t| < 2,
rounded to the nearest level and clamped to 0..255.
"""
import math
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b'P6' or int(fields[3]) != 255:
        raise ValueError('not a P6 file with maxval 255')
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError('pixel data cut short')
    return width, height, pixels


def weight(t):
    t = abs(t)
    if t < 1:
        return (4 - 6 * t * t + 3 * t * t * t) / 6
    if t < 2:
        return (2 - t) ** 3 / 6
    return 0.0


def main(argv):
    if len(argv) != 5:
        print(__doc__.split('\n\n')[1])
        return 2
    sw, sh, src = read_ppm(argv[1])
    dw, dh = int(argv[2]), int(argv[3])
    out = bytearray(dw * dh * 3)
    for y in range(dh):
        sy = (y + 0.5) * sh / dh - 0.5
        rows = [(min(max(j, 0), sh - 1), weight(sy - j))
                for j in range(math.floor(sy) - 1, math.floor(sy) + 3)]
        for x in range(dw):
            sx = (x + 0.5) * sw / dw - 0.5
            cols = [(min(max(i, 0), sw - 1), weight(sx - i))
                    for i in range(math.floor(sx) - 1, math.floor(sx) + 3)]
            for c in range(3):
                total = 0.0
                for j, wj in rows:
                    for i, wi in cols:
                        total += wj * wi * src[(j * sw + i) * 3 + c]
                out[(y * dw + x) * 3 + c] = min(255, max(0, math.floor(total + 0.5)))
    with open(argv[4], 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (dw, dh))
        f.write(bytes(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
