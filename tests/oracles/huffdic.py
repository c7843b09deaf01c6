#!/usr/bin/env python3
"""Independent decoder of the Huffdic text of a book.

Usage: huffdic.py FILE

Writes the decoded text of every text record of the book FILE (a record
database whose record 0 says compression 17480, "DH") to standard output,
byte for byte.

Record 0 (big-endian): compression u16 at 0, text record count u16 at 8,
code page at 28, first HUFF record at 112, HUFF and CDIC record count at
116, trailing flags at 240. A text record is its code bits followed by
trailing entries: for each flag bit 1, 2, ... an entry ending with its
size (read backwards, high bit on its first byte), the lowest bit last;
in UTF-8 books (code page 65001) a count byte before them, whose low 4
bits count the bytes before it that belong to the next character.

HUFF record: "HUFF", then big-endian offsets; this decoder uses the
big-endian tables: the lookup table at the offset in bytes 8-11 (256
u32: bits 0-6 a code length, bit 7 terminal, bits 8-31 the base of that
length) and the limits at the offset in bytes 12-15 (32 pairs low, base
for lengths 1 to 32). A code is read from the next 32 bits (zero bits
past the end): the lookup value of its top 8 bits gives the length and,
when terminal, the base; otherwise the length grows while the code of
that length is below the length's low value. The symbol is base - code.
CDIC records: "CDIC", header length, entry count, k at 12 (2^k entries
per record); entry s is entry s mod 2^k of record s >> k; from the header
length on: big-endian u16 offsets, then at each offset a u16 length word
(bit 15: literal bytes; else bytes to decode again with the same tables)
and the bytes. Bits left at the end of a stream that do not make a whole
code are padding.

Damage (a bad code, an entry outside the records, nesting deeper than 64)
is printed to standard error with exit status 1.
"""
import struct
import sys


class Damage(Exception):
    pass


def u16(b, o):
    if o + 2 > len(b):
        raise Damage("u16 at %d past the end" % o)
    return struct.unpack_from(">H", b, o)[0]


def u32(b, o):
    if o + 4 > len(b):
        raise Damage("u32 at %d past the end" % o)
    return struct.unpack_from(">I", b, o)[0]


def read_pdb(data):
    count = u16(data, 76)
    offsets = [u32(data, 78 + 8 * i) for i in range(count)]
    records = []
    for i, start in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < count else len(data)
        records.append(data[start:end])
    return records


def trailing_size(rec, flags, utf8):
    end = len(rec)
    for bit in range(1, 32):
        if flags & (1 << bit):
            size = 0
            for k in range(4):
                c = rec[end - 1 - k]
                size |= (c & 0x7F) << (7 * k)
                if c & 0x80:
                    break
            end -= size
    if utf8:
        end -= (rec[end - 1] & 0x0F) + 1
    if end < 0:
        raise Damage("trailing entries larger than their record")
    return len(rec) - end


class Decoder:
    def __init__(self, huff, cdics):
        if huff[:4] != b"HUFF":
            raise Damage("no HUFF record")
        lookup_at = u32(huff, 8)
        limits_at = u32(huff, 12)
        self.lookup = [u32(huff, lookup_at + 4 * i) for i in range(256)]
        self.low = [0] * 33
        self.base = [0] * 33
        for length in range(1, 33):
            self.low[length] = u32(huff, limits_at + 8 * (length - 1))
            self.base[length] = u32(huff, limits_at + 8 * (length - 1) + 4)
        if not cdics or cdics[0][:4] != b"CDIC":
            raise Damage("no CDIC record")
        self.bits = u32(cdics[0], 12)
        self.dictionaries = []
        for c in cdics:
            if c[:4] != b"CDIC":
                raise Damage("CDIC record without magic")
            self.dictionaries.append(c[u32(c, 4):])

    def entry(self, symbol):
        d = symbol >> self.bits
        i = symbol & ((1 << self.bits) - 1)
        if d >= len(self.dictionaries):
            raise Damage("symbol %d outside the dictionary" % symbol)
        data = self.dictionaries[d]
        offset = u16(data, 2 * i)
        word = u16(data, offset)
        length = word & 0x7FFF
        if offset + 2 + length > len(data):
            raise Damage("entry %d runs past its record" % symbol)
        return data[offset + 2:offset + 2 + length], (word & 0x8000) != 0

    def decode(self, stream, out, depth=0):
        if depth > 64:
            raise Damage("entries nested too deep")
        total = 8 * len(stream)
        value = int.from_bytes(stream, "big")
        position = 0
        while position < total:
            left = total - position
            window = (value << 32 >> (total - position)) & 0xFFFFFFFF if left < 32 else \
                (value >> (left - 32)) & 0xFFFFFFFF
            v = self.lookup[window >> 24]
            length = v & 0x7F
            if length == 0:
                raise Damage("lookup value without a length")
            if v & 0x80:
                base = v >> 8
                code = window >> (32 - length)
            else:
                code = window >> (32 - length)
                while code < self.low[length]:
                    length += 1
                    if length > 32:
                        raise Damage("no code length fits")
                    code = window >> (32 - length)
                base = self.base[length]
            if length > left:
                break  # padding
            position += length
            text, literal = self.entry(base - code)
            if literal:
                out += text
            else:
                self.decode(text, out, depth + 1)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: huffdic.py FILE\n")
        return 2
    with open(argv[1], "rb") as f:
        records = read_pdb(f.read())
    out = bytearray()
    try:
        r0 = records[0]
        if u16(r0, 0) != 17480:
            raise Damage("not a Huffdic book")
        first = u32(r0, 112)
        count = u32(r0, 116)
        decoder = Decoder(records[first], records[first + 1:first + count])
        flags = u32(r0, 240)
        utf8 = u32(r0, 28) == 65001
        for i in range(1, u16(r0, 8) + 1):
            rec = records[i]
            decoder.decode(rec[:len(rec) - trailing_size(rec, flags, utf8)], out)
    except (Damage, IndexError) as e:
        sys.stdout.buffer.write(bytes(out))
        sys.stderr.write("huffdic.py: %s\n" % e)
        return 1
    sys.stdout.buffer.write(bytes(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
