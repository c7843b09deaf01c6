#!/usr/bin/env python3
"""The document information of a version-8 book as the version-8 binding
fills it, from the EXTH items and records that v8book.py reads, printed as
`bookview open FILE` prints it.

Usage:
    v8info.py open FILE

Rules, in the order the binding applies them:
    hasTocPage       a guide item of type "toc"
    cover            the resource EXTH 201 names (first resource + index),
                     when it reads as a JPEG, PNG, GIF or BMP image: its
                     size, and its embed URI as the cover id
    title, ctid      the book record (EXTH 503 else the full name; 113)
    base language    the ISO 639 tag of the header's language id (offset 92
                     of the header record), retried with the sub-language
                     changed once; nothing for id 0, "" for an id not known
    MIME type        by the header's content type (offset 24): 257, 258,
                     259 the three subscription kinds, else the e-book type
    publishing date, writing mode, publisher
                     the first non-empty text of EXTH 106, 525, 101
    author           every non-empty EXTH 100 joined by "; "
    GUID, sample     database name ":" unique id (8 hex digits); EXTH 115 = 1
    last position    the book size (text header offset 4) - 1
    last location    the location of the last position (v8book's locations)
    fixed layout     EXTH 122 equal to "true" in any case
    original size    EXTH 126 read as WIDTHxHEIGHT, both above 0
    reading direction  0 for the writing modes "horizontal-rl" and
                     "vertical-rl", else 1
    start            EXTH 116 when above 0; else the "text" guide item's
                     target when it is a position (its fragment's position
                     plus the offset); else fragment 0's position
Texts have \\t, \\n and \\\\ escaped; "-" stands for none or empty.
"""

import re
import struct
import sys

import v8book
from v8book import ABSENT, Book, Fail, embed_uri, field, number, text, u32

# ISO 639 tags of the Windows-style language ids the corpus and the team's
# fixtures carry (the standard assignments).
LANGUAGES = {0x0001: "ar", 0x0004: "zh", 0x0009: "en", 0x0011: "ja", 0x0401: "ar-sa",
             0x0407: "de", 0x0409: "en-us", 0x040C: "fr", 0x0411: "ja", 0x0809: "en-gb"}

MIME = {257: "application/x-tavo8-subscription", 258: "application/x-tavo8-subscription-feed",
        259: "application/x-tavo8-subscription-magazine"}


def language(lcid):
    if lcid in LANGUAGES:
        return LANGUAGES[lcid]
    retry = lcid | 0x400 if lcid <= 1023 else (lcid & 0x3FF if lcid >> 10 == 1 else None)
    return LANGUAGES.get(retry, "")


def image_size(data):
    """(width, height) of a JPEG, PNG, GIF or BMP image, else None."""
    if data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) >= 24:
        return struct.unpack_from(">II", data, 16)
    if data[:3] == b"GIF" and len(data) >= 10:
        return struct.unpack_from("<HH", data, 6)
    if data[:2] == b"BM" and len(data) >= 26:
        w, h = struct.unpack_from("<ii", data, 18)
        return w, abs(h)
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 9 < len(data):
            if data[i] != 0xFF:
                return None
            marker = data[i + 1]
            length = struct.unpack_from(">H", data, i + 2)[0]
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                h, w = struct.unpack_from(">HH", data, i + 5)
                return w, h
            i += 2 + length
    return None


def first_text(book, typ):
    texts = [text(d, book.encoding) for t, d in book.exth() if t == typ]
    texts = [t for t in texts if t]
    return texts[0] if texts else None


def guide(book):
    out = []
    try:
        v8book.v8nav().guide_lines(book, out)
    except Exception:
        return {}
    items = {}
    for line in out:
        parts = line.split(b"\t")
        if parts[0] == b"guide" and len(parts) >= 4:
            items.setdefault(parts[1], parts[3])
    return items


def location_of(book, position):
    out = []
    v8book.cmd_locations(book, ["p:%d" % position], out)
    return int(out[0].split(b"\t")[2])


def fragment_target(book, uri):
    out = []
    v8book.cmd_fragments(book, [uri.decode("utf-8", "surrogateescape")], out)
    parts = out[0].split(b"\t")
    if len(parts) < 5 or parts[2] != b"0":
        return None
    frags = v8book.Content(book).fragments()
    ident, offset = int(parts[3]), int(parts[4])
    for f in frags:
        if isinstance(f, tuple) and f[0] == ident:
            return f[1] + offset
    return None


def start_position(book, items):
    stored = number(([d for t, d in book.exth() if t == 116] or [b""])[0]) \
        if any(t == 116 for t, _ in book.exth()) else ABSENT
    if stored not in (ABSENT, 0):
        return stored
    uri = items.get(b"text")
    if uri and uri.startswith(b"brevel:pos:"):
        target = fragment_target(book, uri)
        if target is not None:
            return target
    frags = v8book.Content(book).fragments()
    if frags and isinstance(frags[0], tuple):
        return frags[0][1]
    return -1


def show(value):
    if value is None or value == b"" or value == "":
        return b"-"
    if isinstance(value, str):
        value = value.encode()
    return field(value)


def cmd_open(book, out):
    items = guide(book)
    h = book.header
    d = dict(book.details())
    authors = [v for k, v in book.details() if k == b"authors"]
    cover = None
    cover_id = None
    found = [number(x) for t, x in book.exth() if t == 201]
    if found and found[0] != ABSENT and book.first_res != ABSENT:
        rec_no = book.first_res + found[0]
        if rec_no < len(book.recs):
            code, content, _ = v8book.resource(book.recs[rec_no], embed_uri(found[0]))
            size = image_size(content) if code == 0 else None
            if size:
                cover, cover_id = size, embed_uri(found[0])
    lcid = u32(h, 92, ABSENT)
    content_type = u32(h, 24, ABSENT)
    mode = first_text(book, 525)
    size = u32(h, 4, ABSENT)
    last = size - 1
    fixed = first_text(book, 122)
    resolution = first_text(book, 126)
    width = height = 0
    m = re.match(rb"^\s*([+-]?\d+)x([+-]?\d+)", resolution or b"")
    if m and int(m.group(1)) > 0 and int(m.group(2)) > 0:
        width, height = int(m.group(1)), int(m.group(2))
    sample = [number(x) for t, x in book.exth() if t == 115]
    infos = [
        (b"getTitle", show(d.get(b"title"))),
        (b"getAuthor", show(b"; ".join(authors))),
        (b"getPublisher", show(first_text(book, 101))),
        (b"getPublishingDate", show(first_text(book, 106))),
        (b"getPrimaryWritingMode", show(mode)),
        (b"getCtid", show(d.get(b"ctid"))),
        (b"getGuid", show(d.get(b"guid"))),
        (b"getBaseLanguage", show(language(lcid) if lcid not in (0,) else None)),
        (b"getMimeType", MIME.get(content_type, "application/x-tavo8-ebook").encode()),
        (b"isSample", b"1" if sample and sample[-1] == 1 else b"0"),
        (b"getClippingLimit", b"-1.1"),
        (b"getMaxLocation", b"%d" % (location_of(book, last) if last >= 0 else -1)),
        (b"getMaxPositionId", b"%d" % last),
        (b"getCover", b"%dx%d" % cover if cover else b"-"),
        (b"getCoverId", show(cover_id)),
        (b"hasCoverPage", b"1" if cover else b"0"),
        (b"hasTocPage", b"1" if b"toc" in items else b"0"),
        (b"hasDictionaryLookups", b"0"),
        (b"hasAudioMedia", b"0"),
        (b"hasVideoMedia", b"0"),
        (b"isFixedLayout", b"1" if fixed is not None and fixed.lower() == b"true" else b"0"),
        (b"getOriginalWidth", b"%d" % width),
        (b"getOriginalHeight", b"%d" % height),
        (b"getReadingDirection", b"0" if mode in (b"horizontal-rl", b"vertical-rl") else b"1"),
        (b"getChapterMetadatas", b"0"),
        (b"getInnerNavigationOrientation", b"0,0,0"),
        (b"getBookFileType", b"2"),
    ]
    out.append(b"document\t2\t0")
    out.extend(b"info\t" + k + b"\t" + v for k, v in infos)
    out.append(b"start\t%d" % start_position(book, items))


def main(argv):
    if len(argv) != 3 or argv[1] != "open":
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    out = []
    try:
        cmd_open(Book(data), out)
    except Fail as f:
        out = [b"document\t-\t2", b"result\t%d" % f.code]
    sys.stdout.buffer.write(b"".join(line + b"\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
