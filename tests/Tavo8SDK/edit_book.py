#!/usr/bin/env python3
"""Writes an edited copy of a book container for the reading tests.

Usage: edit_book.py IN OUT OP...
Each OP is one word with colon-separated arguments; REC is a record number,
"v8" (the version-8 part's record 0: the one EXTH 121 of record 0 names, or
record 0 of a plain book), "md" (the metadata document's record: EXTH 129's
embed number - 1 after the first resource record of record 0), "skel" (the
skeleton index's header record), "resN" (resource N: the first resource
record of record 0 + N) or "last".
Numbers are decimal or 0x hex.
    set32:REC:OFF:VALUE     the big-endian u32 at OFF
    clear32:REC:OFF:MASK    clears bits of that u32;  or32:REC:OFF:MASK sets them
    cut:REC:LEN             keeps the first LEN bytes of the record
    drop:REC                removes the record
    byte:REC:OFF:VALUE      one byte
    retype:REC:TYPE:NEW     the first EXTH item of TYPE gets type NEW
    exth32:REC:TYPE:VALUE   the first four data bytes of the item of TYPE
    replace:REC:OLD:NEW     the first OLD text of the record becomes NEW
    retag:REC:OLD:NEW       in the TAGX block of an index header record, tag OLD
                            becomes tag NEW
    exthtext:REC:TYPE:TEXT  the data of the first EXTH item of TYPE becomes TEXT
                            (as long as the old data; a "CONT" record's block
                            starts at 48)
    font:REC:DECLARED:SIZE[:FLAGS]
                            the record becomes a "FONT" record declaring
                            DECLARED bytes, holding SIZE zero bytes compressed
                            with zlib (flags 1 by default; 0 marks them stored)
    append:_:FILE           the records of the record database FILE follow the
                            last record (REC is not used)
    shrinkheader:REC:LEN    the main header becomes LEN bytes long: the bytes
                            between 16 + LEN and its old end are removed (the
                            EXTH block moves up; the title offset follows)
The record list is rewritten to fit (offsets follow the new sizes).
"""

import struct
import sys
import zlib


def read(data):
    n = struct.unpack_from(">H", data, 76)[0]
    offs = [struct.unpack_from(">I", data, 78 + 8 * i)[0] for i in range(n)]
    infos = [data[78 + 8 * i + 4:78 + 8 * i + 8] for i in range(n)]
    ends = offs[1:] + [len(data)]
    return data[:76], [bytearray(data[o:e]) for o, e in zip(offs, ends)], infos


def write(head, recs, infos):
    out = bytearray(head) + struct.pack(">H", len(recs))
    offset = 78 + 8 * len(recs) + 2
    for rec, info in zip(recs, infos):
        out += struct.pack(">I", offset) + info
        offset += len(rec)
    out += b"\0\0"
    for rec in recs:
        out += rec
    return bytes(out)


def exth_item(rec, typ):
    start = 48 if rec[:4] == b"CONT" else 16 + struct.unpack_from(">I", rec, 20)[0]
    count = struct.unpack_from(">I", rec, start + 8)[0]
    pos = start + 12
    for _ in range(count):
        t, length = struct.unpack_from(">II", rec, pos)
        if t == typ:
            return pos
        pos += length
    raise SystemExit("no EXTH item %d" % typ)


def main(argv):
    head, recs, infos = read(open(argv[1], "rb").read())

    def rec_no(word):
        if word == "last":
            return len(recs) - 1
        if word == "v8":
            if struct.unpack_from(">I", recs[0], 36)[0] == 8:
                return 0
            pos = exth_item(recs[0], 121)
            return struct.unpack_from(">I", recs[0], pos + 8)[0]
        if word == "skel":
            v8 = rec_no("v8")
            return v8 + struct.unpack_from(">I", recs[v8], 252)[0] % 0x10000
        if word.startswith("res"):
            return struct.unpack_from(">I", recs[0], 108)[0] + int(word[3:], 0)
        if word == "md":
            pos = exth_item(recs[0], 129)
            length = struct.unpack_from(">I", recs[0], pos + 4)[0]
            uri = bytes(recs[0][pos + 8:pos + length])
            first = struct.unpack_from(">I", recs[0], 108)[0]
            return first + int(uri.split(b":")[2][:4], 32) - 1
        return int(word, 0)

    for op in argv[3:]:
        parts = op.split(":")
        if parts[0] == "append":
            _, more, more_infos = read(open(":".join(parts[2:]), "rb").read())
            recs.extend(more)
            infos.extend(more_infos)
            continue
        kind, r = parts[0], rec_no(parts[1])
        rec = recs[r]
        if kind in ("set32", "clear32", "or32"):
            off, value = int(parts[2], 0), int(parts[3], 0)
            old = struct.unpack_from(">I", rec, off)[0]
            new = {"set32": value, "clear32": old & ~value, "or32": old | value}[kind]
            struct.pack_into(">I", rec, off, new & 0xFFFFFFFF)
        elif kind == "cut":
            del rec[int(parts[2], 0):]
        elif kind == "drop":
            del recs[r]
            del infos[r]
        elif kind == "byte":
            rec[int(parts[2], 0)] = int(parts[3], 0)
        elif kind == "retype":
            struct.pack_into(">I", rec, exth_item(rec, int(parts[2], 0)), int(parts[3], 0))
        elif kind == "exth32":
            struct.pack_into(">I", rec, exth_item(rec, int(parts[2], 0)) + 8, int(parts[3], 0))
        elif kind == "replace":
            old, new = parts[2].encode(), parts[3].encode()
            at = rec.find(old)
            if at < 0:
                raise SystemExit("no %r in record %d" % (old, r))
            rec[at:at + len(old)] = new
        elif kind == "retag":
            old, new = int(parts[2], 0), int(parts[3], 0)
            at = struct.unpack_from(">I", rec, 4)[0]
            if rec[at:at + 4] != b"TAGX":
                raise SystemExit("no TAGX in record %d" % r)
            end = at + struct.unpack_from(">I", rec, at + 4)[0]
            for e in range(at + 12, end, 4):
                if rec[e] == old and rec[e + 3] == 0:
                    rec[e] = new
        elif kind == "exthtext":
            pos = exth_item(rec, int(parts[2], 0))
            length = struct.unpack_from(">I", rec, pos + 4)[0] - 8
            text = ":".join(parts[3:]).encode()
            if len(text) != length:
                raise SystemExit("item data is %d bytes, not %d" % (length, len(text)))
            rec[pos + 8:pos + 8 + length] = text
        elif kind == "font":
            body = zlib.compress(bytes(int(parts[3], 0)), 9)
            flags = int(parts[4], 0) if len(parts) > 4 else 1
            rec[:] = b"FONT" + struct.pack(">III", int(parts[2], 0), flags, 24) + bytes(8) + body
        elif kind == "shrinkheader":
            new = int(parts[2], 0)
            old = struct.unpack_from(">I", rec, 20)[0]
            del rec[16 + new:16 + old]
            struct.pack_into(">I", rec, 20, new)
            title = struct.unpack_from(">I", rec, 84)[0]
            if title >= 16 + old:
                struct.pack_into(">I", rec, 84, title - (old - new))
        else:
            raise SystemExit("unknown edit " + op)
    open(argv[2], "wb").write(write(head, recs, infos))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
