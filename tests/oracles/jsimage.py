#!/usr/bin/env python3
"""Independent reader of compiled script images, written from the layout.

Usage: jsimage.py IMAGE

Prints the listing that `bookdump jsc -load IMAGE` prints: one line per
instruction ("POS MNEMONIC OPERANDS"; doubles as %.17g; a string operand
followed by its quoted text), then "decl I OWNER KIND NAME FUNC" (-1 for
none), "func I START END" and "str I "TEXT"". A version other than 1
prints "error 17", any other fault of the image "error 18"; both exit 1.

Image layout (big-endian u32; stop-bit numbers are 1-5 bytes, least
significant 7-bit group first, high bit set on the last byte only):
  u32 version; stop-bit D, F, C, S, code page, total string bytes;
  D x (owner, kind, name, function); F x (start, length); C x u32 code;
  S x (stop-bit length, bytes). Nothing follows.
"""
import struct
import sys

NONE = 0xFFFFFFFF
MNEMONICS = ["INVALID", "RETURN", "OPERATOR", "RESOLVE", "POP", "BOOL", "DOUBLE", "INT",
             "STRING", "IDENT", "WORD", "JUMP", "JUMPF", "JUMPT", "LINE"]
ONE_OPERAND = {1, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14}


class Corrupt(Exception):
    def __init__(self, code=18):
        super().__init__(code)
        self.code = code


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise Corrupt()
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def stop_bit(self):
        value = 0
        for i in range(5):
            byte = self.take(1)[0]
            group = byte & 0x7F
            if i == 4 and group > 0x0F:
                raise Corrupt()
            value |= group << (7 * i)
            if byte & 0x80:
                return value
        raise Corrupt()


def quote(text):
    out = bytearray(b'"')
    for c in text:
        if c == 0x5C:
            out += b"\\\\"
        elif c == 0x22:
            out += b'\\"'
        elif c == 0x0A:
            out += b"\\n"
        elif c == 0x0D:
            out += b"\\r"
        elif c == 0x09:
            out += b"\\t"
        elif c < 0x20 or c == 0x7F:
            out += b"\\x%02x" % c
        else:
            out.append(c)
    out += b'"'
    return bytes(out)


def signed(value):
    return -1 if value == NONE else value


def check(code, functions, strings):
    """The loader's check of the code: operand counts, tiling, jumps, strings."""
    count = len(code)
    starts = set([count])
    at = 0
    while at < count:
        head = code[at]
        op, n = head & 0xFFFFFF, head >> 24
        if op == 3:
            ok = n == 0
        elif op == 2:
            ok = n in (1, 2)
        elif op == 6:
            ok = n == 2
        else:
            ok = op in ONE_OPERAND and n == 1
        if not ok or n >= count - at:
            raise Corrupt()
        if op == 2 and n == 2 and code[at + 1] not in (28, 71):
            raise Corrupt()
        if op in (8, 9) and code[at + 1] >= len(strings):
            raise Corrupt()
        starts.add(at)
        at += 1 + n
    for start, end in functions:
        if start not in starts or end not in starts:
            raise Corrupt()
    at = 0
    while at < count:
        head = code[at]
        op = head & 0xFFFFFF
        if 11 <= op <= 13:
            low, high = 0, count
            for start, end in functions:
                if start <= at < end and start >= low and end <= high:
                    low, high = start, end
            target = code[at + 1]
            if target < low or target > high or target not in starts:
                raise Corrupt()
        at += 1 + (head >> 24)


def decode(data):
    r = Reader(data)
    if r.u32() != 1:
        raise Corrupt(17)
    d, f, c, s, code_page, _total = (r.stop_bit() for _ in range(6))
    declarations = []
    for _ in range(d):
        owner, kind, name, function = (r.stop_bit() for _ in range(4))
        if (owner != NONE and owner >= f) or kind > 2 or name >= s or (kind == 2 and function >= f):
            raise Corrupt()
        declarations.append((owner, kind, name, function))
    functions = []
    for _ in range(f):
        start, length = r.stop_bit(), r.stop_bit()
        if start + length > c:
            raise Corrupt()
        functions.append((start, start + length))
    code = list(struct.unpack(">%dI" % c, r.take(4 * c))) if c else []
    strings = []
    for _ in range(s):
        raw = r.take(r.stop_bit())
        if code_page != 65001 and raw:
            try:
                raw = raw.decode("cp1252" if code_page == 1252 else "utf-16-le").encode("utf-8")
            except (UnicodeDecodeError, LookupError):
                raise Corrupt()
        strings.append(raw)
    if r.at != len(data):
        raise Corrupt()
    check(code, functions, strings)
    return declarations, functions, code, strings


def listing(declarations, functions, code, strings):
    out = []
    at = 0
    while at < len(code):
        head = code[at]
        op, n = head & 0xFFFFFF, head >> 24
        line = b"%d %s" % (at, MNEMONICS[op].encode())
        operands = code[at + 1:at + 1 + n]
        if op == 6:
            value = struct.unpack("<d", struct.pack("<II", operands[0], operands[1]))[0]
            line += b" nan" if value != value else (" %.17g" % value).encode()
        elif op == 7:
            line += b" %d" % struct.unpack("<i", struct.pack("<I", operands[0]))[0]
        else:
            for value in operands:
                line += b" %d" % value
            if op in (8, 9):
                line += b" " + quote(strings[operands[0]])
        out.append(line)
        at += 1 + n
    for i, (owner, kind, name, function) in enumerate(declarations):
        out.append(b"decl %d %d %d %d %d" % (i, signed(owner), kind, name, signed(function)))
    for i, (start, end) in enumerate(functions):
        out.append(b"func %d %d %d" % (i, start, end))
    for i, text in enumerate(strings):
        out.append(b"str %d " % i + quote(text))
    return b"".join(line + b"\n" for line in out)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: jsimage.py IMAGE\n")
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        result = listing(*decode(data))
    except Corrupt as e:
        sys.stdout.write("error %d\n" % e.code)
        return 1
    sys.stdout.buffer.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
