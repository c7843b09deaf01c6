#!/usr/bin/env python3
"""Reads an index of a record database, independently of the C++ reader.

Usage: index_records.py FILE N          entries of the index whose header is record N
       index_records.py --wild FILE N   checks its wildcard sub-index

The first form prints the same listing as `bookdump index FILE N`: one line
per entry, in record order: the label as UTF-8, then " TAG=V1,V2,..." for
each tag that holds values, tags ascending.

The second form computes, from the labels and sort tables of the index,
the letter, pair, position and alphabet keys its wildcard sub-index must
hold (with the links of each key to its labels, dropped for a key that more
than max(5, 2.5 % of the labels) labels share) and compares them with the
sub-index read from the file. It prints "wild keys ok: K" or one line per
difference (exit code 1).

Records (integers big-endian):
  header record  0 "INDX"; 4 header length L (192 + name length); 8 kind;
                 20 IDXT offset; 24 data records N; 28 code page; 36 total
                 entries; 40 ORDT offset (8-bit); 44, 48 LIGT offset and
                 count; 52 CNCX records; 56 sub-index records; 164 one-byte
                 flag; 168 ordinal count; 172, 176 Unicode ORDT offsets
                 (ranks, characters); 184 name length; TAGX at L:
                 "TAGX", length, control bytes C, then (tag, values per
                 group, mask, end flag) entries
  data record    "INDX", 20 IDXT offset, 24 entry count; IDXT: "IDXT" and
                 one u16 offset per entry
  entry          label length byte, label, C control bytes, value lengths
                 (one per tag whose field is saturated with a multi-bit
                 mask), values (forward variable-length integers: 7 bits a
                 byte, most significant first, 0x80 on the last byte)
  label          8-bit: bytes, LIGT pairs undone; Unicode (code page 65002):
                 codes of 2 bytes, or 1 byte with the one-byte flag (length
                 byte = number of codes & 0x7F); a code below the ordinal
                 count stands for the character of the second ORDT table
"""

import struct
import sys

HEADER_SIZE = 78
ENTRY_SIZE = 8
LIGATURES = {(1, 0x45): 0x152, (2, 0x65): 0x153, (3, 0x45): 0xC6, (4, 0x65): 0xE6, (5, 0x73): 0xDF}


class Bad(Exception):
    pass


def records(data):
    if len(data) < HEADER_SIZE:
        raise Bad("file shorter than the header")
    (count,) = struct.unpack_from(">H", data, 76)
    if HEADER_SIZE + ENTRY_SIZE * count > len(data):
        raise Bad("record list passes the end of the file")
    offsets = [struct.unpack_from(">I", data, HEADER_SIZE + ENTRY_SIZE * i)[0] for i in range(count)]
    out = []
    for i, start in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < count else len(data)
        if start > end or end > len(data):
            raise Bad("record %d out of the file" % i)
        out.append(data[start:end])
    return out


def u32(rec, offset):
    if offset + 4 > len(rec):
        raise Bad("word at %d passes the record" % offset)
    return struct.unpack_from(">I", rec, offset)[0]


def u16(rec, offset):
    if offset + 2 > len(rec):
        raise Bad("u16 at %d passes the record" % offset)
    return struct.unpack_from(">H", rec, offset)[0]


def varint(rec, at, end):
    value = 0
    while True:
        if at >= end:
            raise Bad("integer passes the entry")
        b = rec[at]
        at += 1
        value = (value << 7) | (b & 0x7F)
        if b & 0x80:
            return value, at


class IndexFile:
    def __init__(self, recs, n):
        self.recs = recs
        self.n = n
        head = recs[n]
        if head[:4] != b"INDX":
            raise Bad("record %d is not an index header" % n)
        self.head = head
        self.kind = u32(head, 8)
        self.data_count = u32(head, 24)
        self.code_page = u32(head, 28)
        self.total = u32(head, 36)
        self.cncx = u32(head, 52)
        self.sub_records = u32(head, 56)
        length = u32(head, 4)
        self.one_byte = u32(head, 164) != 0
        self.ordinals = u32(head, 168)
        self.ranks = []
        self.chars = []
        if u32(head, 172):
            at = u32(head, 172) + 4
            width = 1 if self.one_byte else 2
            for i in range(self.ordinals):
                self.ranks.append(head[at + i] if width == 1 else u16(head, at + 2 * i))
            at = u32(head, 176) + 4
            self.chars = [u16(head, at + 2 * i) for i in range(self.ordinals)]
        self.ordt = None
        if u32(head, 40):
            at = u32(head, 40) + 4
            self.ordt = head[at:at + 256]
        self.ligatures = []
        if u32(head, 44):
            at = u32(head, 44) + 4
            for i in range(u32(head, 48)):
                self.ligatures.append(tuple(head[at + 4 * i:at + 4 * i + 4]))
        self.tagx = []
        self.control = 0
        if self.kind != 3 and head[length:length + 4] == b"TAGX":
            tagx_length = u32(head, length + 4)
            self.control = u32(head, length + 8)
            for at in range(length + 12, length + tagx_length, 4):
                self.tagx.append(tuple(head[at:at + 4]))

    def unicode(self):
        return self.code_page == 65002

    def entries(self):
        """(raw label, body, record) of every entry, in order."""
        out = []
        for r in range(self.n + 1, self.n + 1 + self.data_count):
            rec = self.recs[r]
            if rec[:4] != b"INDX" or u32(rec, 12) != 1:
                raise Bad("record %d is not a data record" % r)
            idxt = u32(rec, 20)
            count = u32(rec, 24)
            if rec[idxt:idxt + 4] != b"IDXT":
                raise Bad("record %d has no IDXT" % r)
            starts = [u16(rec, idxt + 4 + 2 * i) for i in range(count)]
            for i, start in enumerate(starts):
                end = starts[i + 1] if i + 1 < count else idxt
                if self.kind == 3:
                    size = u16(rec, start)
                    out.append((rec[start + 2:start + 2 + size], b"", rec))
                    continue
                size = rec[start]
                if self.unicode():
                    size = (size & 0x7F) if self.one_byte else size
                out.append((rec[start + 1:start + 1 + size], (rec, start + 1 + size, end), rec))
        if len(out) != self.total:
            raise Bad("%d entries read, %d announced" % (len(out), self.total))
        return out

    def tags(self, body):
        rec, at, end = body
        controls = rec[at:at + self.control]
        at += self.control
        fields = []  # (tag, per group, count or None for an explicit length)
        byte = 0
        for tag, per_group, mask, flag in self.tagx:
            if flag:
                byte += 1
                continue
            value = controls[byte] & mask
            if value == 0:
                continue
            shift = (mask & -mask).bit_length() - 1
            if value == mask and bin(mask).count("1") > 1:
                fields.append((tag, per_group, None))
            else:
                fields.append((tag, per_group, (value >> shift) * per_group))
        lengths = []
        for tag, per_group, count in fields:
            if count is None:
                length, at = varint(rec, at, end)
                lengths.append(length)
        out = {}
        explicit = iter(lengths)
        for tag, per_group, count in fields:
            values = []
            if count is None:
                stop = at + next(explicit)
                while at < stop:
                    v, at = varint(rec, at, end)
                    values.append(v)
            else:
                for _ in range(count):
                    v, at = varint(rec, at, end)
                    values.append(v)
            out.setdefault(tag, []).extend(values)
        return out

    def codes(self, raw):
        if not self.unicode():
            return list(raw)
        if self.one_byte:
            return list(raw)
        return [raw[i] << 8 | raw[i + 1] for i in range(0, len(raw) - 1, 2)]

    def text(self, raw):
        if self.kind == 3:
            return raw.decode("utf-8", "replace") if self.code_page in (65001, 65002) \
                else raw.decode("cp1252", "replace")
        if self.unicode():
            chars = [self.chars[c] if c < self.ordinals else c for c in self.codes(raw)]
            out = []
            i = 0
            while i < len(chars):
                pair = tuple(chars[i:i + 2])
                if pair in LIGATURES:
                    out.append(LIGATURES[pair])
                    i += 2
                else:
                    out.append(chars[i])
                    i += 1
            return "".join(chr(c) for c in out)
        data = bytes(raw)
        if self.ligatures:
            back = []
            i = 0
            while i < len(data):
                for t1, t2, i1, i2 in self.ligatures:
                    if data[i] == i1 and (i2 == 0 or (i + 1 < len(data) and data[i + 1] == i2)):
                        back.append(t1)
                        if t2:
                            back.append(t2)
                        i += 2 if i2 else 1
                        break
                else:
                    back.append(data[i])
                    i += 1
            data = bytes(back)
        if self.code_page == 65001:
            return data.decode("utf-8", "replace")
        return data.decode("cp1252", "replace")


def listing(index):
    lines = []
    for raw, body, _ in index.entries():
        line = index.text(raw)
        if index.kind != 3:
            for tag, values in sorted(index.tags(body).items()):
                if values:
                    line += " %d=%s" % (tag, ",".join(str(v) for v in values))
        lines.append(line)
    return lines


def letters(index, raw):
    """(letter, ordered) pairs of a stored label."""
    out = []
    if index.unicode():
        for c in index.codes(raw):
            if c < index.ordinals:
                if index.ranks[c]:
                    out.append((index.ranks[c], True))
            else:
                out.append((c, False))
    elif index.ordt is not None:
        out = [(index.ordt[b], True) for b in raw if index.ordt[b]]
    else:
        out = [(b, False) for b in raw]
    return out


def wild_check(recs, n):
    index = IndexFile(recs, n)
    wide = index.unicode()
    one_byte = index.unicode() and index.one_byte

    def key(parts):
        if wide and not one_byte:
            return b"".join(struct.pack(">H", p) for p in parts)
        return bytes(p & 0xFF for p in parts)

    links = {}  # key -> (tag, set of ranks)
    entries = index.entries()
    for rank, (raw, _, _) in enumerate(entries):
        ls = letters(index, raw)
        for letter, _ in ls:
            links.setdefault(key([letter]), (37, set()))[1].add(rank)
        for (a, oa), (b, ob) in zip(ls, ls[1:]):
            if oa and ob:
                links.setdefault(key([a, b]), (37, set()))[1].add(rank)
        for p in range(2, min(5, len(ls)) + 1):
            if ls[p - 1][1]:
                links.setdefault(key([ls[p - 1][0], 0x61, 0x61, 0x61, 100 + p]), (39, set()))[1].add(rank)
        for p in range(1, min(5, len(ls)) + 1):
            if ls[-p][1]:
                links.setdefault(key([ls[-p][0], 0x62, 0x62, 0x62, 100 + p]), (39, set()))[1].add(rank)
    limit = max(5, len(entries) * 25 // 1000)
    expected = {}
    for k, (tag, ranks) in links.items():
        expected[k] = {tag: sorted(ranks)} if len(ranks) <= limit else {}
    if index.unicode():
        alphabet = sorted({r for r in index.ranks if r})
    elif index.ordt is not None:
        alphabet = sorted({w for w in index.ordt if w})
    else:
        alphabet = []
    for a in alphabet:
        expected.setdefault(key([a]), {1: [1]})
        for b in alphabet:
            expected.setdefault(key([a, b]), {1: [1]})
        for p in range(1, 6):
            expected.setdefault(key([a, 0x62, 0x62, 0x62, 100 + p]), {2: [1]})
            if p >= 2:
                expected.setdefault(key([a, 0x61, 0x61, 0x61, 100 + p]), {2: [1]})
    if not index.sub_records:
        return ["no sub-index"]
    sub = IndexFile(recs, n + 1 + index.data_count + index.cncx)
    found = {}
    for raw, body, _ in sub.entries():
        found[bytes(raw)] = {t: v for t, v in sub.tags(body).items() if v}
    problems = []
    for k in sorted(set(expected) | set(found)):
        if expected.get(k) != found.get(k):
            problems.append("key %s: expected %s, found %s" % (k.hex(), expected.get(k), found.get(k)))
    return problems or ["wild keys ok: %d" % len(found)]


def main(argv):
    wild = len(argv) == 4 and argv[1] == "--wild"
    if not wild and len(argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    path, n = argv[-2], int(argv[-1])
    with open(path, "rb") as f:
        data = f.read()
    try:
        recs = records(data)
        if n >= len(recs):
            raise Bad("no record %d" % n)
        lines = wild_check(recs, n) if wild else listing(IndexFile(recs, n))
    except (Bad, IndexError, StopIteration) as e:
        print("index_records.py: %s: %s" % (path, e), file=sys.stderr)
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 1 if wild and not lines[0].startswith("wild keys ok") else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
