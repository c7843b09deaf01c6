#!/usr/bin/env python3
"""Page-image fixtures for bookview render, and the pages they should give,
built pixel by pixel in plain Python (standard library only) as binary PPM.

A page SHAPE is WxH, optionally followed by ":cover" (the book's cover,
composed centred) and ":props=P1,P2" (skeleton page properties, written as
a "# properties" comment). Every page image's pixel (x, y) is red
(37x + 11y) mod 256, green (5x + 53y) mod 256, blue (17x + 29y + 100) mod 256.

Composition: the page is W x H of the background colour; a cover lands with
its top-left corner at ((W - w) // 2, (H - h) // 2), any other page at the
margins (HMARGIN, VMARGIN), clipped to W - HMARGIN and H - VMARGIN.

Usage: page_compose.py fixture OUT SHAPE...
       page_compose.py expect OUT W H HMARGIN VMARGIN BACKGROUND SHAPE
"""
import sys


def pixel(x, y):
    return ((37 * x + 11 * y) % 256, (5 * x + 53 * y) % 256, (17 * x + 29 * y + 100) % 256)


def parse(shape):
    parts = shape.split(":")
    w, h = (int(v) for v in parts[0].split("x"))
    cover = "cover" in parts[1:]
    props = []
    for part in parts[1:]:
        if part.startswith("props="):
            props = part[len("props="):].split(",")
    return w, h, cover, props


def image(w, h):
    return bytes(c for y in range(h) for x in range(w) for c in pixel(x, y))


def fixture(out, shapes):
    with open(out, "wb") as f:
        for shape in shapes:
            w, h, cover, props = parse(shape)
            f.write(b"P6\n")
            if cover:
                f.write(b"# cover\n")
            if props:
                f.write(("# properties " + " ".join(props) + "\n").encode())
            f.write(b"%d %d\n255\n" % (w, h))
            f.write(image(w, h))


def expect(out, width, height, hmargin, vmargin, background, shape):
    w, h, cover, _ = parse(shape)
    bg = tuple(bytes.fromhex(background))
    page = [[bg] * width for _ in range(height)]
    if cover:
        left, top, right, bottom = (width - w) // 2, (height - h) // 2, width, height
    else:
        left, top, right, bottom = hmargin, vmargin, width - hmargin, height - vmargin
    for y in range(h):
        for x in range(w):
            px, py = left + x, top + y
            if 0 <= px < min(right, width) and 0 <= py < min(bottom, height):
                page[py][px] = pixel(x, y)
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(bytes(c for row in page for p in row for c in p))


def main(argv):
    if len(argv) >= 3 and argv[0] == "fixture":
        fixture(argv[1], argv[2:])
        return 0
    if len(argv) == 8 and argv[0] == "expect":
        expect(argv[1], *(int(v) for v in argv[2:6]), argv[6], argv[7])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
