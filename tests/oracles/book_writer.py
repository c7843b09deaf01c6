#!/usr/bin/env python3
"""Writes version-7 book containers, independently of the C++ code.

Usage:
    book_writer.py --suite DIR
        writes the sample books of SUITE into DIR, with for each NAME:
          NAME.pdb    the book
          NAME.exth   the expected `bookdump exth NAME.pdb` listing
        and DIR/books.txt, one line per book:
          NAME VERSION ENCODING COMPRESSION EXIT TEXT_LENGTH
        (EXIT: the exit code `bookdump exth` must give: 0 with an EXTH
        block, 1 without one).

As a module: make_book(...) returns the bytes of one book (see there);
exth_listing(items) the expected `bookdump exth` lines.

Record database file (big-endian):
    0   32  name, NUL-terminated
    32   2  attributes            34   2  version
    36  12  creation, modification, backup dates
    48   4  modification number   52   4  app info    56   4  sort info
    60   4  type "BOOK"           64   4  creator "TAVO"
    68   4  unique id seed        72   4  next record list (0)
    76   2  record count n        78  8n  entries: offset (4), attributes (1), id (3)
    then 2 zero bytes, then the records.

Record 0 (big-endian):
    0    2  compression: 1 none, 2 PalmDOC, "DH" Huffdic
    4    4  text length          8    2  text record count
    10   2  text record size     12   4  0
    16   4  "TAVO"               20   4  main header length L
    24   4  type (2 markup)      28   4  text encoding (65001 or 1252)
    32   4  unique id            36   4  format version
    40..76  index numbers (0xFFFFFFFF: none)
    80   4  record base           84   4  full title offset   88  4  title length
    92   4  language              96/100  dictionary languages
    104  4  minimum version       108  4  first embedded record
    112  4  first Huffdic record  116  4  Huffdic record count
    120  4  first length-table record  124  4  0
    128  4  flags (0x40: EXTH follows the main header)
    164  4  index 2               192  4  FDST record   196  4  flow count
    232  4  index 8               240  4  extra-data flags   244  4  index 4
    Fields are written only inside the main header (16 + L). The EXTH
    block follows at 16 + L (format version 4 or more), then the title,
    then zero padding up to a multiple of 4 with at least 2 zero bytes.

EXTH block: "EXTH", total length (head, items and padding to 4), item
count; each item: type (4), 8 + data length (4), data.

Text records come from book_writer_text.make_text_records(text,
compression, trailing, encoding), which returns a dict:
    records          list of text records (as stored: compressed, with
                     their trailing entries)
    record_size      decoded bytes of every full text record
    huff             HUFF record then CDIC records ([] unless Huffdic)
    datp             length-table records ([] when none)
    extra_data_flags flags word for offset 240
When that module is missing, a plain fallback stores Windows-1252 text
uncompressed (compression "none" only) with no trailing entries.
"""

import os
import struct
import sys

try:
    import book_writer_text
except ImportError:  # the text half is not there yet
    book_writer_text = None

RECORD_SIZE = 4096
NONE_32 = 0xFFFFFFFF

# Main header length by format version.
HEADER_LENGTH = {2: 20, 3: 116, 4: 208, 5: 232, 6: 228, 7: 232, 8: 264}


def _fallback_text_records(text, compression, trailing, encoding):
    if compression != "none" or trailing or encoding == 65001:
        raise ValueError("book_writer_text is needed for %s text" % compression)
    records = [text[i:i + RECORD_SIZE] for i in range(0, len(text), RECORD_SIZE)]
    return {"records": records or [b""], "record_size": RECORD_SIZE,
            "huff": [], "datp": [], "extra_data_flags": 0}


def text_records(text, compression, trailing, encoding):
    if book_writer_text is not None and hasattr(book_writer_text, "make_text_records"):
        return book_writer_text.make_text_records(text, compression, trailing, encoding)
    return _fallback_text_records(text, compression, trailing, encoding)


def exth_block(items):
    body = b"".join(struct.pack(">II", t, 8 + len(d)) + d for t, d in items)
    total = 12 + len(body)
    padding = (4 - total % 4) % 4
    return b"EXTH" + struct.pack(">II", total + padding, len(items)) + body + b"\0" * padding


def pdb_file(name, type_code, creator, records, uid_seed=0):
    count = len(records)
    header = bytearray(78)
    header[0:min(len(name), 31)] = name[:31]
    struct.pack_into(">HHIIIIII", header, 32, 0, 0, 0x60000000, 0x60000000, 0, 0, 0, 0)
    header[60:64] = type_code
    header[64:68] = creator
    struct.pack_into(">IIH", header, 68, uid_seed, 0, count)
    offset = 78 + 8 * count + 2
    entries = bytearray()
    for i, record in enumerate(records):
        entries += struct.pack(">II", offset, 2 * i)  # attributes 0, unique id 2i
        offset += len(record)
    return bytes(header) + bytes(entries) + b"\0\0" + b"".join(records)


def record0(version, encoding, text_length, text_count, record_size, compression,
            title, items, counts, extra_data_flags, content_code=2, unique_id=0x1234ABCD):
    """Record 0 of a book; counts: dict with huff, huff_count, datp, first_embedded."""
    length = HEADER_LENGTH[version]
    head = bytearray(16 + length)
    code = {"none": 1, "palmdoc": 2}.get(compression)
    if code is not None:
        struct.pack_into(">H", head, 0, code)
    else:
        head[0:2] = b"DH"
    struct.pack_into(">IHH", head, 4, text_length, text_count, record_size)
    head[16:20] = b"TAVO"

    def put(offset, value):
        if offset + 4 <= len(head):
            struct.pack_into(">I", head, offset, value)

    put(20, length)
    put(24, content_code)
    put(28, encoding)
    put(32, unique_id)
    put(36, version)
    for offset in range(40, 80, 4):
        put(offset, NONE_32)
    put(80, 0)
    put(92, 9)
    put(96, 0)
    put(100, 0)
    put(104, version)
    put(108, counts["first_embedded"])
    put(112, counts["huff"])
    put(116, counts["huff_count"])
    put(120, counts["datp"])
    put(124, 0)
    use_exth = version >= 4 and items is not None
    put(128, 0x50 if use_exth else 0x10)
    for offset in range(132, 264, 4):
        put(offset, NONE_32 if offset in (164, 192, 232, 244) else 0)
    put(196, 1)
    put(240, extra_data_flags)
    block = exth_block(items) if use_exth else b""
    title_offset = len(head) + len(block)
    if version >= 3:
        put(84, title_offset)
        put(88, len(title))
    tail = title + b"\0\0"
    tail += b"\0" * ((4 - (title_offset + len(tail)) % 4) % 4)
    return bytes(head) + block + tail


def make_book(text, version=6, encoding=65001, compression="none", items=None,
              title=b"A Title", trailing=None, name=b"test_book"):
    """Bytes of a book file. text: bytes in the encoding; items: list of
    (type, data bytes) for the EXTH block (version 4 or more; None: no
    block); trailing: passed to the text records' maker."""
    made = text_records(text, compression, trailing or {}, encoding)
    records = made["records"]
    huff = made.get("huff", [])
    datp = made.get("datp", [])
    first = 1 + len(records)
    counts = {
        "huff": first if huff else NONE_32,
        "huff_count": len(huff),
        "datp": first + len(huff) if datp else NONE_32,
        "first_embedded": first + len(huff) + len(datp),
    }
    flags = made.get("extra_data_flags", 0) if version >= 6 else 0
    zero = record0(version, encoding, len(text), len(records), made["record_size"],
                   compression, title, items, counts, flags)
    return pdb_file(name, b"BOOK", b"TAVO", [zero] + records + huff + datp)


def _printable_utf8(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return all(not (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F) for c in text)


def exth_listing(items):
    """The `bookdump exth` lines of items, as bytes."""
    out = b""
    for item_type, data in items:
        if _printable_utf8(data):
            value = b'"' + data + b'"'
        else:
            value = b"0x" + data.hex().encode()
        out += b"%d %d " % (item_type, len(data)) + value + b"\n"
    return out


def _number(value):
    return struct.pack(">I", value)


def _sample_text(encoding, size):
    words = ["<html><head><title>T</title></head><body>"]
    accented = "caf\u00e9 na\u00efve \u00fcber "
    while sum(len(w) for w in words) < size:
        words.append("<p>Some words, %s and more text.</p>\n" % accented)
    words.append("</body></html>")
    return "".join(words).encode("utf-8" if encoding == 65001 else "cp1252")


def suite():
    """(name, version, encoding, compression, items or None, trailing) of
    the sample books."""
    sig = bytes(range(40))
    utf8_items = [
        (100, "Ana \u00c1lvarez".encode()), (100, b"B. Second"), (101, b"Publisher"),
        (503, "Caf\u00e9 \u2014 title".encode()), (200, b"Caf"), (300, sig),
        (201, _number(0)), (203, _number(0)), (116, _number(1000)), (8, b""),
        (115, _number(1)), (105, b"one"), (105, b"two"), (524, b"en"),
    ]
    western_items = [
        (100, "Jos\u00e9".encode("cp1252")), (503, "Ni\u00f1o".encode("cp1252")),
        (201, _number(3)), (202, _number(4)), (420, _number(0xDEADBEEF)), (300, sig[:31]),
    ]
    books = [
        ("v2_none_1252", 2, 1252, "none", None, None),
        ("v3_palmdoc_utf8", 3, 65001, "palmdoc", None, None),
        ("v4_none_utf8", 4, 65001, "none", utf8_items, None),
        ("v5_palmdoc_1252", 5, 1252, "palmdoc", western_items, None),
        ("v6_palmdoc_utf8_multibyte", 6, 65001, "palmdoc", utf8_items, {"multibyte": True}),
        ("v7_huffdic_utf8_trailing", 7, 65001, "huffdic", utf8_items,
         {"multibyte": True, "index": True}),
        ("v8_huffdic_1252", 8, 1252, "huffdic", western_items, None),
        ("v8_none_utf8_many", 8, 65001, "none",
         [(100 + i % 7, b"item %d" % i) for i in range(60)] + [(1, b"\x00\x01\xff")], None),
    ]
    return books


def write_suite(directory):
    os.makedirs(directory, exist_ok=True)
    manifest = []
    for name, version, encoding, compression, items, trailing in suite():
        text = _sample_text(encoding, 9000 + 997 * version)
        try:
            book = make_book(text, version, encoding, compression, items,
                             title=name.encode(), trailing=trailing, name=name.encode())
        except (ValueError, KeyError) as missing:  # text half not written yet
            if book_writer_text is not None:
                raise
            print("book_writer: %s skipped: %s" % (name, missing), file=sys.stderr)
            continue
        with open(os.path.join(directory, name + ".pdb"), "wb") as out:
            out.write(book)
        listing = exth_listing(items) if items is not None and version >= 4 else b""
        with open(os.path.join(directory, name + ".exth"), "wb") as out:
            out.write(listing)
        status = 0 if items is not None and version >= 4 else 1
        manifest.append("%s %d %d %s %d %d" % (name, version, encoding, compression, status,
                                               len(text)))
    with open(os.path.join(directory, "books.txt"), "w") as out:
        out.write("\n".join(manifest) + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--suite":
        write_suite(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
