#!/usr/bin/env python3
"""Expected pictures of fills and image drawing, built pixel by pixel in
plain Python (standard library only) and written as binary PPM (P6).

The canvas is W x H pixels of the background colour. Operations, applied
in order (rectangles X,Y,WIDTH,HEIGHT; colours RRGGBB in hex):
  fill:CLIP:RECT:COLOUR        the colour over CLIP intersected with RECT
  blit:CLIP:IW,IH:X,Y          the test image (IW x IH) unscaled with its
                               top-left corner at X,Y, limited to CLIP
  stretch:DEST:SOURCE:IW,IH    the SOURCE part of the test image (clipped to
                               the image) scaled into DEST, each pixel taken
                               from the source pixel under its centre
The test image's pixel (x, y) is red (37x + 11y) mod 256, green
(5x + 53y) mod 256, blue (17x + 29y + 100) mod 256.

Usage: blit_images.py OUT W H BACKGROUND OPERATION...
"""
import sys


def image_pixel(x, y):
    return ((37 * x + 11 * y) % 256, (5 * x + 53 * y) % 256, (17 * x + 29 * y + 100) % 256)


def rect(text):
    x, y, w, h = (int(v) for v in text.split(","))
    return x, y, w, h


def intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    if x1 <= x0 or y1 <= y0:
        return None
    return x0, y0, x1 - x0, y1 - y0


def colour(text):
    return tuple(bytes.fromhex(text))


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    out, width, height = argv[0], int(argv[1]), int(argv[2])
    canvas = [[colour(argv[3])] * width for _ in range(height)]
    whole = (0, 0, width, height)

    def put(area, pick):
        area = area and intersect(area, whole)
        if not area:
            return
        for y in range(area[1], area[1] + area[3]):
            for x in range(area[0], area[0] + area[2]):
                canvas[y][x] = pick(x, y)

    for op in argv[4:]:
        kind, *fields = op.split(":")
        if kind == "fill":
            clip, r, c = rect(fields[0]), rect(fields[1]), colour(fields[2])
            put(intersect(clip, r), lambda x, y, c=c: c)
        elif kind == "blit":
            clip, (iw, ih), (ox, oy) = rect(fields[0]), rect(fields[1] + ",0,0")[:2], \
                rect(fields[2] + ",0,0")[:2]
            put(intersect(clip, (ox, oy, iw, ih)),
                lambda x, y, ox=ox, oy=oy: image_pixel(x - ox, y - oy))
        elif kind == "stretch":
            dest, source = rect(fields[0]), rect(fields[1])
            iw, ih = rect(fields[2] + ",0,0")[:2]
            source = intersect(source, (0, 0, iw, ih))
            if not source:
                continue

            def pick(x, y, d=dest, s=source):
                sx = s[0] + min(s[2] - 1, int((x + 0.5 - d[0]) * s[2] / d[2]))
                sy = s[1] + min(s[3] - 1, int((y + 0.5 - d[1]) * s[3] / d[3]))
                return image_pixel(sx, sy)
            put(dest, pick)
        else:
            sys.stderr.write("blit_images.py: unknown operation %r\n" % op)
            return 2
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(v for row in canvas for p in row for v in p))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
