#!/usr/bin/env python3
"""The byte offset of each UTF-16 unit of a text node, read from the
markup's own bytes: a UTF-8 sequence, a character reference (&...;) and a CR
LF pair each stand for the units they produce, counted from the node's
first source byte.

Usage: text_bytes.py FILE START < lines; each line "text X B0,B1,..." (X a
byte location, START the location of the file's first byte) is checked
against the source; prints "ok N" with the number of units checked, or the
first difference and exits 1.
"""
import html
import re
import sys

REFERENCE = re.compile(rb"&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);")


def units(text):
    return len(text.encode("utf-16-le")) // 2


def offsets(source, start, count):
    """Byte offsets (from start) of the first count units of the text."""
    out = []
    pos = start
    while len(out) < count and pos < len(source):
        b = source[pos]
        if b == 0x3C:  # '<': the text ends
            break
        m = REFERENCE.match(source, pos)
        if m:
            produced = units(html.unescape(m.group(0).decode("ascii")))
            length = m.end() - pos
        elif source.startswith(b"\r\n", pos):
            produced, length = 1, 2
        else:
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            produced = units(source[pos:pos + length].decode("utf-8", "replace"))
        for _ in range(produced):
            out.append(pos - start)
        pos += length
    return out


def main():
    path, first = sys.argv[1], int(sys.argv[2])
    source = open(path, "rb").read()
    checked = 0
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        if f[0] != "text" or len(f) < 3:
            continue
        x = int(f[1])
        got = [int(v) for v in f[2].split(",")] if f[2] else []
        want = offsets(source, x - first, len(got))
        if got != want:
            for i, (g, w) in enumerate(zip(got, want)):
                if g != w:
                    print("text at %d: unit %d at byte %d, the source says %d" % (x, i, g, w))
                    break
            else:
                print("text at %d: %d units, the source has %d" % (x, len(got), len(want)))
            sys.exit(1)
        checked += len(got)
    print("ok %d" % checked)


if __name__ == "__main__":
    main()
