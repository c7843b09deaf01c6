#!/usr/bin/env python3
"""Independent reader and writer of the rendering framework's page element
and link records, written from their byte layouts (standard library only).

A records file is a sequence of entries, each a u32 kind code followed by
one record of that kind (the way the page cache stores them). All integers
are little-endian; a position field is a u32 length (8) and the 8-byte
two's-complement id; a string is a u32 byte length and the UTF-8 bytes.

Element record:  start, end (positions); u32 type; u32 count N; N times
(string text; i32 x; i32 y; i32 height; i32 width; u8 startsLine); then
by type: word 1 (string text; u32 count C; C character records), character
64 (string text), image 2 (string imageId), audio 8 (string audioId; u8
hasControl), video 16 (string videoId; u8 hasControl).

Link record: start, end (positions); u32 type; then by type: internal 1
(position target), external 2 (string url), JavaScript 4 (string script),
footnote 8 (i64 footnoteId), tooltip 16 (string content), zoomable 32 (i64
zoomableId; i32 preferredWidth; i32 preferredHeight), store 64 (u32
targetType).

Records are described as JSON objects, one per line, with the field names
above ("type", "start", "end", "boundaries" [{"text", "x", "y", "width",
"height", "startsLine"}], then the kind's fields; a word lists its
"characters" as character objects).

Usage:
  vlx_records.py decode-elements FILE    JSON lines of the records in FILE
  vlx_records.py decode-links FILE
  vlx_records.py write-elements JSONL OUT  the records that JSONL describes
  vlx_records.py write-links JSONL OUT
  vlx_records.py canon JSONL             JSONL in the decoders' form
Decoding fails (exit 1, with the offset) on a record that ends early, a
position field whose length is not 8, a type word that is not the entry's
code, a boolean byte other than 0 and 1, text that is not UTF-8, or bytes
left over.
"""
import json
import struct
import sys

WORD, IMAGE, AUDIO, VIDEO, CHARACTER = 1, 2, 8, 16, 64
ELEMENT_IDS = {IMAGE: "imageId", AUDIO: "audioId", VIDEO: "videoId"}
INTERNAL, EXTERNAL, JAVASCRIPT, FOOTNOTE, TOOLTIP, ZOOMABLE, STORE = 1, 2, 4, 8, 16, 32, 64
LINK_TEXTS = {EXTERNAL: "url", JAVASCRIPT: "script", TOOLTIP: "content"}


class Malformed(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise Malformed("record ends early at offset %d (wants %d bytes)" % (self.at, n))
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def flag(self):
        value = self.take(1)[0]
        if value > 1:
            raise Malformed("boolean byte %d at offset %d" % (value, self.at - 1))
        return value == 1

    def text(self):
        raw = self.take(self.u32())
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            raise Malformed("text before offset %d is not UTF-8" % self.at)

    def position(self):
        length = self.u32()
        if length != 8:
            raise Malformed("position length %d at offset %d" % (length, self.at - 4))
        return struct.unpack("<q", self.take(8))[0]


def read_element_base(r, code):
    record = {"start": r.position(), "end": r.position()}
    record["type"] = r.u32()
    if record["type"] != code:
        raise Malformed("type word %d where %d was expected" % (record["type"], code))
    boundaries = []
    for _ in range(r.u32()):
        text = r.text()
        x, y, height, width = r.i32(), r.i32(), r.i32(), r.i32()
        boundaries.append({"text": text, "x": x, "y": y, "width": width, "height": height,
                           "startsLine": r.flag()})
    record["boundaries"] = boundaries
    return record


def read_element(r, code):
    record = read_element_base(r, code)
    if code == WORD:
        record["text"] = r.text()
        record["characters"] = [read_element(r, CHARACTER) for _ in range(r.u32())]
    elif code == CHARACTER:
        record["text"] = r.text()
    elif code in ELEMENT_IDS:
        record[ELEMENT_IDS[code]] = r.text()
        if code != IMAGE:
            record["hasControl"] = r.flag()
    else:
        raise Malformed("no element kind %d" % code)
    return record


def read_link(r, code):
    record = {"start": r.position(), "end": r.position(), "type": r.u32()}
    if record["type"] != code:
        raise Malformed("type word %d where %d was expected" % (record["type"], code))
    if code == INTERNAL:
        record["target"] = r.position()
    elif code in LINK_TEXTS:
        record[LINK_TEXTS[code]] = r.text()
    elif code == FOOTNOTE:
        record["footnoteId"] = r.i64()
    elif code == ZOOMABLE:
        record["zoomableId"] = r.i64()
        record["preferredWidth"] = r.i32()
        record["preferredHeight"] = r.i32()
    elif code == STORE:
        record["targetType"] = r.u32()
    else:
        raise Malformed("no link kind %d" % code)
    return record


def decode(data, read):
    r = Reader(data)
    records = []
    while r.at < len(data):
        records.append(read(r, r.u32()))
    return records


class Writer:
    def __init__(self):
        self.out = bytearray()

    def u32(self, v):
        self.out += struct.pack("<I", v)

    def i32(self, v):
        self.out += struct.pack("<i", v)

    def i64(self, v):
        self.out += struct.pack("<q", v)

    def flag(self, v):
        self.out += bytes([1 if v else 0])

    def text(self, v):
        raw = v.encode("utf-8")
        self.u32(len(raw))
        self.out += raw

    def position(self, v):
        self.u32(8)
        self.i64(v)


def write_element(w, record):
    code = record["type"]
    w.position(record["start"])
    w.position(record["end"])
    w.u32(code)
    w.u32(len(record["boundaries"]))
    for b in record["boundaries"]:
        w.text(b["text"])
        for name in ("x", "y", "height", "width"):
            w.i32(b[name])
        w.flag(b["startsLine"])
    if code == WORD:
        w.text(record["text"])
        w.u32(len(record["characters"]))
        for c in record["characters"]:
            write_element(w, c)
    elif code == CHARACTER:
        w.text(record["text"])
    else:
        w.text(record[ELEMENT_IDS[code]])
        if code != IMAGE:
            w.flag(record["hasControl"])


def write_link(w, record):
    code = record["type"]
    w.position(record["start"])
    w.position(record["end"])
    w.u32(code)
    if code == INTERNAL:
        w.position(record["target"])
    elif code in LINK_TEXTS:
        w.text(record[LINK_TEXTS[code]])
    elif code == FOOTNOTE:
        w.i64(record["footnoteId"])
    elif code == ZOOMABLE:
        w.i64(record["zoomableId"])
        w.i32(record["preferredWidth"])
        w.i32(record["preferredHeight"])
    else:
        w.u32(record["targetType"])


def canonical(record):
    return json.dumps(record, sort_keys=True, ensure_ascii=False, separators=(",", ":"))


def described(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    command = argv[1]
    if command in ("decode-elements", "decode-links"):
        with open(argv[2], "rb") as f:
            data = f.read()
        try:
            records = decode(data, read_element if command == "decode-elements" else read_link)
        except Malformed as e:
            sys.stderr.write("malformed: %s\n" % e)
            return 1
        for record in records:
            print(canonical(record))
    elif command in ("write-elements", "write-links") and len(argv) == 4:
        w = Writer()
        for record in described(argv[2]):
            w.u32(record["type"])
            (write_element if command == "write-elements" else write_link)(w, record)
        with open(argv[3], "wb") as f:
            f.write(w.out)
    elif command == "canon":
        for record in described(argv[2]):
            print(canonical(record))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
