#!/usr/bin/env python3
"""Decodes a PAGE record body (struct, json) and prints what
`bookdump pagemap FILE` prints, tab-separated (\\\\, \\t, \\n escaped):
  header VERSION MAPS METALEN
  meta KEY VALUE              each metadata member, keys in byte order
  map K WIDTH PAGES RANGES    each edition page map (RANGES: its "pageMap")
  page N OFFSET               each page of that map, N from 1
Integers are big-endian; see the layout tables of converter/importers/PageMapBuilder.h.
"""
import json
import struct
import sys


def field(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def main(path):
    body = open(path, "rb").read()
    version, count = struct.unpack_from(">HH", body, 0)
    offsets = struct.unpack_from(">%dI" % count, body, 4)
    (length,) = struct.unpack_from(">I", body, 4 + 4 * count)
    start = 8 + 4 * count
    metadata = json.loads(body[start:start + length].decode("utf-8"))
    print("header\t%d\t%d\t%d" % (version, count, length))
    for key in sorted(metadata, key=lambda k: k.encode("utf-8")):
        print("meta\t%s\t%s" % (field(key), field(metadata[key])))
    for k, offset in enumerate(offsets):
        marker, tlen, pages, width = struct.unpack_from(">HHHH", body, offset)
        assert marker == 1 and width in (16, 32)
        text = json.loads(body[offset + 8:offset + 8 + tlen].decode("utf-8"))
        print("map\t%d\t%d\t%d\t%s" % (k, width, pages, field(text.get("pageMap", ""))))
        fmt = ">%d%s" % (pages, "H" if width == 16 else "I")
        for n, value in enumerate(struct.unpack_from(fmt, body, offset + 8 + tlen), 1):
            print("page\t%d\t%d" % (n, value))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
