#!/usr/bin/env python3
"""Lists a record database file, independently of the C++ reader.

Usage: pdb_list.py FILE

Prints the same listing as `bookdump pdb FILE`:
    name=NAME type=TYPE creator=CRTR records=N
    INDEX SIZE ATTR UID            (one line per record)
INDEX, SIZE and UID in decimal, ATTR as two lower-case hex digits. In the
texts (bytes up to the first zero byte) a byte below 0x20, above 0x7e, or a
backslash is written \\xHH.

File layout (big-endian):
    0   32  name, NUL-terminated
    60   4  type
    64   4  creator
    76   2  record count n
    78  8n  entries: data offset (4), attributes (1), unique id (3)
A record runs from its offset to the next record's offset (the last one to
the end of the file). A file whose record list does not fit, or whose
offsets point into the header or record list, go backwards, pass the end of
the file, or give a record larger than 16,777,215 bytes, is refused with
exit code 1.
"""

import struct
import sys

HEADER_SIZE = 78
ENTRY_SIZE = 8
MAX_RECORD_SIZE = 0xFFFFFF


def text(raw):
    raw = raw.split(b"\0", 1)[0]
    out = []
    for byte in raw:
        if byte < 0x20 or byte > 0x7E or byte == 0x5C:
            out.append("\\x%02x" % byte)
        else:
            out.append(chr(byte))
    return "".join(out)


def listing(data):
    if len(data) < HEADER_SIZE:
        raise ValueError("file shorter than the header")
    (count,) = struct.unpack_from(">H", data, 76)
    list_end = HEADER_SIZE + ENTRY_SIZE * count
    if list_end > len(data):
        raise ValueError("record list passes the end of the file")
    entries = []
    for i in range(count):
        offset, info = struct.unpack_from(">II", data, HEADER_SIZE + ENTRY_SIZE * i)
        entries.append((offset, info >> 24, info & 0xFFFFFF))
    lines = ["name=%s type=%s creator=%s records=%d"
             % (text(data[0:32]), text(data[60:64]), text(data[64:68]), count)]
    previous = list_end
    for i, (offset, attributes, uid) in enumerate(entries):
        end = entries[i + 1][0] if i + 1 < count else len(data)
        if offset < previous or offset > len(data):
            raise ValueError("record %d: bad offset %d" % (i, offset))
        if end >= offset and end - offset > MAX_RECORD_SIZE:
            raise ValueError("record %d: too large" % i)
        if end < offset:
            raise ValueError("record %d: next offset %d before %d" % (i, end, offset))
        previous = offset
        lines.append("%d %d %02x %d" % (i, end - offset, attributes, uid))
    return lines


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: pdb_list.py FILE\n")
        return 2
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
        lines = listing(data)
    except (OSError, ValueError) as problem:
        sys.stderr.write("pdb_list.py: %s: %s\n" % (argv[1], problem))
        return 1
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
