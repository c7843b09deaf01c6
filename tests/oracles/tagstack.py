#!/usr/bin/env python3
"""Checks the saved tag-stack states that `bookdump v7style` prints,
independently of the C++ code.

Usage: v7style output on standard input. Prints one line per state,
"ok DEPTH", or the first disagreement (and exits 1).

Saved state (numbers u32 big-endian):
    W, then W record words
    S, B, encoding 65002
    when S > 0: B bytes of UTF-16LE text, zero bytes up to a multiple of 4,
    then S lengths in UTF-16 code units
Record: header (bits 0-15 tag, 16-23 length L, 24-31 string attributes),
position, attributes, trailer equal to the header. An attribute word with
bits 16-31 all set is a coded attribute followed by its value; any other
word is a string attribute, bits 16-31 its index among the S strings.

Each state is decoded into its records (tag, position, attributes with
coded values or strings) and compared with the stack that the push, attr
and pop lines before it describe.
"""
import struct
import sys


def unescape(value):
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value):
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def decode(hex_text):
    data = bytes.fromhex(hex_text)
    at = 0

    def u32():
        nonlocal at
        (v,) = struct.unpack_from(">I", data, at)
        at += 4
        return v

    w = u32()
    words = [u32() for _ in range(w)]
    s, b, encoding = u32(), u32(), u32()
    assert encoding == 65002, encoding
    strings = []
    if s > 0:
        text = data[at:at + b]
        at += b + (4 - b % 4) % 4
        lengths = [u32() for _ in range(s)]
        offset = 0
        for n in lengths:
            strings.append(text[offset:offset + 2 * n].decode("utf-16-le"))
            offset += 2 * n
        assert offset == b, (offset, b)
    assert at == len(data), (at, len(data))
    records, i = [], 0
    while i < w:
        header = words[i]
        length = (header >> 16) & 0xFF
        assert length >= 3 and words[i + length - 1] == header, "bad record at %d" % i
        attrs, k = [], i + 2
        while k < i + length - 1:
            word = words[k]
            if word >> 16 == 0xFFFF:
                attrs.append((word & 0xFFFF, str(words[k + 1])))
                k += 2
            else:
                attrs.append((word & 0xFFFF, strings[word >> 16]))
                k += 1
        records.append((header & 0xFFFF, words[i + 1], attrs))
        i += length
    return records


def main():
    stack = []
    failed = False
    for line in sys.stdin.buffer.read().decode("utf-8").split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        if fields[0] == "push":
            stack.append((int(fields[2]), int(fields[1]), []))
            assert len(stack) == int(fields[3]), "depth"
        elif fields[0] == "attr":
            stack[-1][2].append((int(fields[1]), unescape(fields[2])))
        elif fields[0] == "pop":
            assert stack and stack[-1][0] == int(fields[1]), "pop of %s" % fields[1]
            stack.pop()
        elif fields[0] == "state":
            got = decode(fields[1])
            if got != stack:
                sys.stdout.write("mismatch\n  state %r\n  lines %r\n" % (got, stack))
                failed = True
                break
            sys.stdout.write("ok %d\n" % len(stack))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
