#!/usr/bin/env python3
"""Independent reader of record 0 and of the trailing entries of a book.

Usage: record0.py FILE [FIRST]

Reads the record database FILE (a book container of one version, or the
version whose record 0 is record FIRST of a joined file; its record numbers
count from there) and prints, one item per line:

  pdb name=NAME records=N
  header compression=C text_length=L text_records=N record_size=R
  field OFFSET VALUE            every u32 of the main header, 20 to 276
  exth TYPE LENGTH VALUE        each EXTH item, VALUE as "bookdump exth"
                                prints it ("TEXT", or 0x and hex)
  title VALUE                   the full title, VALUE as for exth
  record I SIZE TEXT TRAILING   each text record: its size, its text bytes
                                and its trailing bytes
  multibyte I LEAD COPIED HEX   UTF-8 books: the continuation bytes at the
                                record's start, the bytes copied behind it
  break I POSITION              each page break, as an absolute position
  item I START INDEX ENTRY      each index position item, a run counted
                                out; START is the absolute start of the
                                item's group

Record 0, big-endian: text header (compression u16 at 0, text length u32
at 4, text record count u16 at 8, record size u16 at 10), main header
"TAVO" at 16 with its length at 20, the code page at 28, the title offset
and length at 84 and 88, the flags at 128 (0x40: an EXTH block follows
the main header) and the trailing flags at 240. EXTH block: "EXTH", total
length, item count, then items of type, length (8 + data) and data.

Trailing entries, at the end of each text record: the entry of flag bit 1
(index positions) last, bit 2 (page breaks) before it, and, in UTF-8
books, the multibyte entry before those: n bytes and a count byte
(lead << 4 | n). Entries 1 and 2 end with their own size, most
significant 7-bit group first with the high bit on its first byte.
Numbers inside are forward stop-bit numbers (high bit on the last byte).
Page-break values are multiples of 8 added to the record's start.
An index item: head v; bit 1: entry v >> 3 and an index number follows,
else a delta v >> 4 (negative with bit 3) from the previous item's last
entry; bit 2: a count byte follows; bit 0: an offset follows that ends the
current group; the next group starts at the record's start plus it.

Record I of the text starts at I times the record size (PalmDOC and no
compression) or after the lengths of the DATP table (Huffdic).
Damage is printed to standard error with exit status 1.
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
    if len(data) < 78:
        raise Damage("no record database header")
    name = data[:32].split(b"\0")[0]
    count = u16(data, 76)
    offsets = [u32(data, 78 + 8 * i) for i in range(count)]
    records = []
    for i, start in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < count else len(data)
        if start > end or end > len(data):
            raise Damage("record %d outside the file" % i)
        records.append(data[start:end])
    return name, records


def printable(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return all(not (ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0) for c in text)


def value_text(data):
    if printable(data):
        return '"' + data.decode("utf-8") + '"'
    return "0x" + data.hex()


def forward(b, o, end):
    value = 0
    for k in range(5):
        if o + k >= end:
            raise Damage("forward number cut off at %d" % o)
        c = b[o + k]
        value = (value << 7) | (c & 0x7F)
        if c & 0x80:
            return value, o + k + 1
    raise Damage("forward number too long at %d" % o)


def entry_size(b, end):
    """The size ending at b[end - 1], read backwards (at most 4 bytes), and
    the number of its bytes."""
    value = 0
    for k in range(4):
        if end - 1 - k < 0:
            raise Damage("entry size cut off")
        c = b[end - 1 - k]
        value |= (c & 0x7F) << (7 * k)
        if c & 0x80:
            return value, k + 1
    raise Damage("entry size longer than 4 bytes")


def split_trailing(rec, flags, utf8):
    """(text end, multibyte part or None, {bit: payload})."""
    end = len(rec)
    entries = {}
    for bit in range(1, 32):
        if flags & (1 << bit):
            size, n = entry_size(rec, end)
            if size < n or size > end:
                raise Damage("entry size %d does not fit" % size)
            start = end - size
            entries[bit] = rec[start:end - n]
            end = start
    multibyte = None
    if utf8:
        if end == 0:
            raise Damage("no multibyte count byte")
        count = rec[end - 1]
        copied = count & 0x0F
        if copied + 1 > end:
            raise Damage("multibyte count past the record")
        multibyte = (count >> 4, copied, rec[end - 1 - copied:end - 1])
        end -= copied + 1
    return end, multibyte, entries


def decode_breaks(payload, start):
    out = []
    base = start
    o = 0
    while o < len(payload):
        v, o = forward(payload, o, len(payload))
        base += 8 * v
        out.append(base)
    return out


def decode_items(payload, start):
    items = []
    group_start = start
    entry = -1
    index = -1
    o = 0
    while o < len(payload):
        head, o = forward(payload, o, len(payload))
        if head & 2:
            entry = head >> 3
            index, o = forward(payload, o, len(payload))
        else:
            delta = head >> 4
            entry = entry - delta if head & 8 else entry + delta
        count = 1
        if head & 4:
            if o >= len(payload):
                raise Damage("count byte cut off")
            count = payload[o]
            o += 1
        for k in range(count):
            items.append((group_start, index, entry + k))
        if count:
            entry += count - 1
        if head & 1:
            offset, o = forward(payload, o, len(payload))
            group_start = start + offset
    return items


def datp_lengths(records, first, count):
    lengths = []
    for r in range(count):
        rec = records[first + r]
        if rec[:4] != b"DATP":
            raise Damage("DATP record %d without magic" % (first + r))
        header = u32(rec, 4)
        k = rec[8]
        shift = rec[9]
        n = u16(rec, 10)
        width = rec[12] if header >= 13 else 2
        o = header + (4 * k if r == 0 else 0)
        o += 4 * ((n + (1 << shift) - 1) >> shift)
        for i in range(n):
            lengths.append(u16(rec, o + 2 * i) if width == 2 else u32(rec, o + 4 * i))
    return lengths


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: record0.py FILE [FIRST]\n")
        return 2
    first = int(argv[2]) if len(argv) == 3 else 0
    with open(argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        name, records = read_pdb(data)
        out.append("pdb name=%s records=%d" % (name.decode("latin-1"), len(records)))
        records = records[first:]
        r0 = records[0]
        if r0[16:20] != b"TAVO":
            raise Damage("no TAVO main header")
        compression = u16(r0, 0)
        text_length = u32(r0, 4)
        text_records = u16(r0, 8)
        record_size = u16(r0, 10)
        out.append("header compression=%d text_length=%d text_records=%d record_size=%d"
                   % (compression, text_length, text_records, record_size))
        header_length = u32(r0, 20)
        for offset in range(20, 16 + header_length, 4):
            out.append("field %d %d" % (offset, u32(r0, offset)))
        if u32(r0, 128) & 0x40:
            at = 16 + header_length
            if r0[at:at + 4] != b"EXTH":
                raise Damage("flag 0x40 without EXTH block")
            total = u32(r0, at + 4)
            n = u32(r0, at + 8)
            o = at + 12
            for _ in range(n):
                kind = u32(r0, o)
                length = u32(r0, o + 4)
                if length < 8 or o + length > at + total:
                    raise Damage("EXTH item outside the block")
                out.append("exth %d %d %s" % (kind, length - 8, value_text(r0[o + 8:o + length])))
                o += length
        title_offset = u32(r0, 84)
        title_length = u32(r0, 88)
        if title_offset + title_length > len(r0):
            raise Damage("title outside record 0")
        out.append("title " + value_text(r0[title_offset:title_offset + title_length]))

        flags = u32(r0, 240)
        utf8 = u32(r0, 28) == 65001
        if compression == 17480:
            lengths = datp_lengths(records, u32(r0, 120), u32(r0, 124))
        else:
            lengths = [record_size] * text_records
        start = 0
        for i in range(1, text_records + 1):
            rec = records[i]
            end, multibyte, entries = split_trailing(rec, flags, utf8)
            out.append("record %d %d %d %d" % (i, len(rec), end, len(rec) - end))
            if multibyte:
                out.append("multibyte %d %d %d %s" % (i, multibyte[0], multibyte[1],
                                                      multibyte[2].hex()))
            if 2 in entries:
                for position in decode_breaks(entries[2], start):
                    out.append("break %d %d" % (i, position))
            if 1 in entries:
                for (s, index, entry) in decode_items(entries[1], start):
                    out.append("item %d %d %d %d" % (i, s, index, entry))
            start += lengths[i - 1] if i - 1 < len(lengths) else 0
    except (Damage, IndexError) as e:
        sys.stdout.write("\n".join(out) + ("\n" if out else ""))
        sys.stderr.write("record0.py: %s\n" % e)
        return 1
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
