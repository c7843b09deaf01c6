#!/usr/bin/env python3
"""Independent reader and writer of the rendering framework's page-index
files and settings records, written from their byte layouts (standard
library only).

Settings record (little-endian; f32 IEEE-754 single precision; a text is a
u32 byte length and the UTF-8 bytes):
  u32 record length (this field included); u8 layoutOnly; u8 textAlignment;
  u8 pageAlignmentEnforced; u32 horizontalMargin, verticalMargin,
  additionalLineSpacing; f32 fontSize; text defaultFontFace,
  defaultSansSerifFontFace, defaultMonospaceFontFace,
  defaultFallbackFontFace; u32 width, height, columnCount,
  spaceBetweenColumns; and when layoutOnly is 0: u32 audioControlMinHeight,
  audioControlMinWidth, videoControlMinHeight, videoControlMinWidth; the
  text, background and link colours (red, green, blue, 0 each); u8
  subpixelRendering, colorMode, audioCapability, videoCapability,
  HDContentPreferred; text fontConfigurationFile,
  fallbackFontConfigurationFile, cachePath; u32 maxNumCaches; f32
  backingScaleFactor, DPI.

Page-index file: u32 0; u32 magic 0xFEA51B1E; u32 version 0; u8 complete;
u8 indexedFromBeginning; u8 fixedLayout; i64 last loaded position; the
layout-only settings record; u64 page count N; N times i64 page start.

Usage:
  page_index.py read FILE       index COMPLETE FROMSTART FIXED LAST, setting
                                NAME VALUE per record field, page N START
  page_index.py write FILE [complete=0|1] [fromstart=0|1] [fixed=0|1]
                [last=ID] [pages=ID,ID,...] [NAME=VALUE...]
                                a page-index file over default settings
                                changed by NAME=VALUE
  page_index.py settings [--full] [NAME=VALUE...]
                                the settings record in lower-case hex
  page_index.py decode-settings FILE
                                setting NAME VALUE per field of the record
                                in FILE (the whole file)
Output lines are tab-separated; "-" stands for an empty text; numbers
(f32) are printed with "%.9g", colours as #rrggbb. Reading fails (exit 1)
on a short file, a wrong first word, magic or version, a record whose
length does not match its content, or fewer page starts than the count.
"""
import struct
import sys

MAGIC = 0xFEA51B1E

# (name, kind, default), in record order; kinds: u8 b (bool) u32 f32 text
# colour.
LAYOUT_FIELDS = [
    ("textAlignment", "u8", 4),
    ("pageAlignmentEnforced", "b", 0),
    ("horizontalMargin", "i32", 0),
    ("verticalMargin", "i32", 0),
    ("additionalLineSpacing", "i32", 0),
    ("fontSize", "f32", 20.0),
    ("defaultFontFace", "text", ""),
    ("defaultSansSerifFontFace", "text", ""),
    ("defaultMonospaceFontFace", "text", ""),
    ("defaultFallbackFontFace", "text", ""),
    ("width", "i32", 400),
    ("height", "i32", 600),
    ("columnCount", "i32", 1),
    ("spaceBetweenColumns", "i32", 0),
]
FULL_FIELDS = [
    ("audioControlMinHeight", "i32", 0),
    ("audioControlMinWidth", "i32", 0),
    ("videoControlMinHeight", "i32", 0),
    ("videoControlMinWidth", "i32", 0),
    ("textColor", "colour", (0, 0, 0)),
    ("backgroundColor", "colour", (255, 255, 255)),
    ("linkColor", "colour", (0x33, 0x11, 0x11)),
    ("subpixelRendering", "u8", 4),
    ("colorMode", "u8", 2),
    ("audioCapability", "b", 0),
    ("videoCapability", "b", 0),
    ("HDContentPreferred", "b", 1),
    ("fontConfigurationFile", "text", ""),
    ("fallbackFontConfigurationFile", "text", ""),
    ("cachePath", "text", ""),
    ("maxNumCaches", "i32", 0),
    ("backingScaleFactor", "f32", 1.0),
    ("DPI", "f32", 72.0),
]
KINDS = {name: kind for name, kind, _ in LAYOUT_FIELDS + FULL_FIELDS}


class FormatError(Exception):
    pass


def defaults():
    return {name: value for name, _, value in LAYOUT_FIELDS + FULL_FIELDS}


def parse_value(name, text):
    kind = KINDS.get(name)
    if kind is None:
        raise FormatError("unknown setting %r" % name)
    if kind in ("u8", "b", "i32"):
        return int(text)
    if kind == "f32":
        return float(text)
    if kind == "colour":
        return tuple(bytes.fromhex(text.lstrip("#")))
    return text


def encode_settings(values, layout_only):
    out = bytearray([1 if layout_only else 0])
    fields = LAYOUT_FIELDS + ([] if layout_only else FULL_FIELDS)
    for name, kind, _ in fields:
        value = values[name]
        if kind in ("u8", "b"):
            out += struct.pack("<B", value & 0xFF)
        elif kind == "i32":
            out += struct.pack("<I", value & 0xFFFFFFFF)
        elif kind == "f32":
            out += struct.pack("<f", value)
        elif kind == "colour":
            out += bytes(value) + b"\0"
        else:
            data = value.encode("utf-8")
            out += struct.pack("<I", len(data)) + data
    return struct.pack("<I", len(out) + 4) + bytes(out)


class Reader:
    def __init__(self, data, offset=0):
        self.data = data
        self.offset = offset

    def take(self, n):
        if self.offset + n > len(self.data):
            raise FormatError("ends early at offset %d" % self.offset)
        piece = self.data[self.offset:self.offset + n]
        self.offset += n
        return piece

    def unpack(self, form):
        return struct.unpack(form, self.take(struct.calcsize(form)))[0]


def decode_settings(reader):
    """The fields of the record at the reader's offset; the reader ends
    past it."""
    start = reader.offset
    length = reader.unpack("<I")
    layout_only = reader.unpack("<B")
    values = {}
    fields = LAYOUT_FIELDS + ([] if layout_only else FULL_FIELDS)
    for name, kind, _ in fields:
        if kind in ("u8", "b"):
            values[name] = reader.unpack("<B")
        elif kind == "i32":
            values[name] = reader.unpack("<i")
        elif kind == "f32":
            values[name] = reader.unpack("<f")
        elif kind == "colour":
            values[name] = tuple(reader.take(4)[:3])
        else:
            n = reader.unpack("<I")
            values[name] = reader.take(n).decode("utf-8")
    if reader.offset - start != length:
        raise FormatError("settings record of %d bytes says %d" % (reader.offset - start, length))
    return values


def format_value(kind, value):
    if kind == "f32":
        return "%.9g" % value
    if kind == "colour":
        return "#%02x%02x%02x" % value
    if kind == "text":
        return value if value else "-"
    return str(value)


def setting_lines(values):
    return ["setting\t%s\t%s" % (name, format_value(kind, values[name]))
            for name, kind, _ in LAYOUT_FIELDS + FULL_FIELDS if name in values]


def write_index(path, complete, from_start, fixed, last, values, pages):
    out = struct.pack("<III", 0, MAGIC, 0)
    out += struct.pack("<BBBq", complete, from_start, fixed, last)
    out += encode_settings(values, True)
    out += struct.pack("<Q", len(pages))
    out += b"".join(struct.pack("<q", p) for p in pages)
    with open(path, "wb") as f:
        f.write(out)


def read_index(data):
    r = Reader(data)
    if r.unpack("<I") != 0:
        raise FormatError("first word is not 0")
    if r.unpack("<I") != MAGIC:
        raise FormatError("wrong magic")
    if r.unpack("<I") != 0:
        raise FormatError("version is not 0")
    complete, from_start, fixed = r.take(1)[0], r.take(1)[0], r.take(1)[0]
    last = r.unpack("<q")
    values = decode_settings(r)
    count = r.unpack("<Q")
    if count * 8 > len(data) - r.offset:
        raise FormatError("%d page starts past the end of the file" % count)
    pages = [r.unpack("<q") for _ in range(count)]
    return complete, from_start, fixed, last, values, pages


def main(argv):
    if len(argv) >= 2 and argv[0] == "read":
        with open(argv[1], "rb") as f:
            complete, from_start, fixed, last, values, pages = read_index(f.read())
        lines = ["index\t%d\t%d\t%d\t%d" % (complete, from_start, fixed, last)]
        lines += setting_lines(values)
        lines += ["page\t%d\t%d" % (i + 1, p) for i, p in enumerate(pages)]
        print("\n".join(lines))
        return 0
    if len(argv) >= 2 and argv[0] == "write":
        header = {"complete": 0, "fromstart": 0, "fixed": 0, "last": -1}
        pages, values = [], defaults()
        for arg in argv[2:]:
            name, _, text = arg.partition("=")
            if name in header:
                header[name] = int(text)
            elif name == "pages":
                pages = [int(p) for p in text.split(",") if p]
            else:
                values[name] = parse_value(name, text)
        write_index(argv[1], header["complete"], header["fromstart"], header["fixed"],
                    header["last"], values, pages)
        return 0
    if argv and argv[0] == "settings":
        full = "--full" in argv[1:]
        values = defaults()
        for arg in argv[1:]:
            if arg != "--full":
                name, _, text = arg.partition("=")
                values[name] = parse_value(name, text)
        print(encode_settings(values, not full).hex())
        return 0
    if len(argv) == 2 and argv[0] == "decode-settings":
        with open(argv[1], "rb") as f:
            data = f.read()
        r = Reader(data)
        values = decode_settings(r)
        if r.offset != len(data):
            raise FormatError("%d bytes after the record" % (len(data) - r.offset))
        print("\n".join(setting_lines(values)))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (FormatError, ValueError, OSError) as error:
        sys.stderr.write("page_index.py: %s\n" % error)
        sys.exit(1)
