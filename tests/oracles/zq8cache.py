#!/usr/bin/env python3
"""Reader and writer of the server's render cache files, for tests.

Usage:
  zq8cache.py [--tag TAG] read FILE SETTINGS [ELEMENT_OUT IMAGE_OUT]
  zq8cache.py [--tag TAG] write SETTINGS ELEMENT IMAGE OUT

read prints "settings ok|bad", "integrity ok|bad", "element RAW PACKED",
"image RAW PACKED" as far as the file gets, then "result hit" or
"result miss REASON"; on a hit the decompressed parts go to ELEMENT_OUT and
IMAGE_OUT when given. write makes the file of the element list and image
files for the render setting string SETTINGS.

Layout (sizes u32 little-endian, each 1..0xFFFFF):
  0   4   "ZQ8 "
  4   32  MD5 hex (lower case) of the render setting string
  36  1   " "
  37  32  integrity digest, MD5 hex
  69  1   " "
  70  16  element raw, element packed, image raw, image packed sizes
  86  ... element list, then image, each LZO1X-1 compressed
The integrity digest is MD5 over 40 bytes: the 8-byte tag (zero-padded),
the four sizes, then the first and last 4 bytes of the packed element list
and of the packed image (8 zero bytes for a part of 7 bytes or fewer).

Uses the standard library and Debian's python3-lzo. Written from the file
layout, not from the server's code.
"""
import hashlib
import struct
import sys

import lzo

MAX_PART = 0xFFFFF
DEFAULT_TAG = b"ZQ8CACHE"


def samples(part):
    return part[:4] + part[-4:] if len(part) > 7 else bytes(8)


def integrity(tag, sizes, element, image):
    block = tag.ljust(8, b"\0")[:8] + struct.pack("<4I", *sizes) + samples(element) + samples(image)
    return hashlib.md5(block).hexdigest()


def write(tag, settings, element, image):
    packed_element = lzo.compress(element, 1, False)
    packed_image = lzo.compress(image, 1, False)
    sizes = (len(element), len(packed_element), len(image), len(packed_image))
    if any(not 1 <= s <= MAX_PART for s in sizes):
        raise ValueError("sizes outside 1..0xFFFFF")
    digest = hashlib.md5(settings.encode("utf-8")).hexdigest()
    head = ("ZQ8 %s %s " % (digest, integrity(tag, sizes, packed_element, packed_image))).encode()
    return head + struct.pack("<4I", *sizes) + packed_element + packed_image


def read(tag, data, settings):
    """Returns (lines, element, image); element and image None on a miss."""
    lines = []
    if len(data) < 70:
        return lines + ["result miss short header"], None, None
    expected = ("ZQ8 %s " % hashlib.md5(settings.encode("utf-8")).hexdigest()).encode()
    same = data[:37] == expected and data[69:70] == b" "
    lines.append("settings %s" % ("ok" if same else "bad"))
    if not same:
        return lines + ["result miss settings"], None, None
    if len(data) < 86:
        return lines + ["result miss short sizes"], None, None
    sizes = struct.unpack("<4I", data[70:86])
    if any(not 1 <= s <= MAX_PART for s in sizes):
        return lines + ["result miss sizes"], None, None
    end_element = 86 + sizes[1]
    end_image = end_element + sizes[3]
    if len(data) < end_image:
        return lines + ["result miss short data"], None, None
    packed_element, packed_image = data[86:end_element], data[end_element:end_image]
    good = integrity(tag, sizes, packed_element, packed_image) == data[37:69].decode("latin-1")
    lines.append("integrity %s" % ("ok" if good else "bad"))
    lines.append("element %d %d" % (sizes[0], sizes[1]))
    lines.append("image %d %d" % (sizes[2], sizes[3]))
    if not good:
        return lines + ["result miss integrity"], None, None
    try:
        element = lzo.decompress(packed_element, False, sizes[0])
        image = lzo.decompress(packed_image, False, sizes[2])
    except lzo.error:
        return lines + ["result miss data"], None, None
    if len(element) != sizes[0] or len(image) != sizes[2]:
        return lines + ["result miss data"], None, None
    return lines + ["result hit"], element, image


def main():
    args = sys.argv[1:]
    tag = DEFAULT_TAG
    if len(args) >= 2 and args[0] == "--tag":
        tag = args[1].encode("utf-8")
        args = args[2:]
    if len(args) in (3, 5) and args[0] == "read":
        with open(args[1], "rb") as f:
            lines, element, image = read(tag, f.read(), args[2])
        sys.stdout.write("".join(line + "\n" for line in lines))
        if element is not None and len(args) == 5:
            with open(args[3], "wb") as f:
                f.write(element)
            with open(args[4], "wb") as f:
                f.write(image)
    elif len(args) == 5 and args[0] == "write":
        with open(args[2], "rb") as f:
            element = f.read()
        with open(args[3], "rb") as f:
            image = f.read()
        with open(args[4], "wb") as f:
            f.write(write(tag, args[1], element, image))
    else:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        sys.exit(2)


if __name__ == "__main__":
    main()
