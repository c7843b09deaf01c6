#!/usr/bin/env python3
"""Reads a version-8 book container as the content SDK does, independently
of the C++ reader (over pdb_list.py's reading of the record database).

Usage:
    v8book.py open FILE          the lines of `bookdump sdkopen FILE`
    v8book.py exth FILE TYPE...  the lines of `bookdump sdkexth FILE TYPE...`
    v8book.py meta FILE ARG...   the lines of `bookdump sdkmeta FILE ARG...`
    v8book.py types FILE         the EXTH item types of the header record, one per line
    v8book.py names FILE         the names of the metadata document (meta names and
                                 element names) and ID:ATTR for each attribute of
                                 each spine entry, one per line
    v8book.py skeletons FILE     the lines of `bookdump sdkskel FILE`
    v8book.py fragments FILE ARG...  the lines of `bookdump sdkfind FILE ARG...`
    v8book.py resources FILE     the lines of `bookdump sdkres FILE`
    v8book.py container FILE     the cres and list lines of a container file read alone
                                 (linked to a plain book as its container 0)
    v8book.py locations FILE ARG...  the lines of `bookdump sdkloc FILE ARG...`
    v8book.py locargs FILE       the arguments p:N for every 150th position and l:N for
                                 every location (and one past the last)
    v8book.py fraguris FILE      each fragment's own position URI, one per line
    v8book.py wordmap FILE       the lines of `bookdump sdkwordmap FILE`: map N FLAGS MASK,
                                 then entry START END LAST LEADING per word-break map entry
    v8book.py embeds FILE        the brevel:embed URIs of the fragments' markup, one per line
    v8book.py toc FILE           the lines of `bookdump sdktoc FILE` (v8nav.py)
    v8book.py guide FILE         the lines of `bookdump sdkguide FILE` (v8nav.py)

Record 0 (big-endian; the main header starts at 16):
    4 text length    20 main header length   28 encoding   36 version
    48 naming index  84/88 full title offset, length        108 first resource
    128 flags (0x10 guard, 0x40 EXTH, 0x800 version-8 part, 0x4000 containers)
    244 TOC index    248 fragment index   252 skeleton index   256 location map
    260 guide index  264 word map (header length >= 249)
    272 first HD container record (header length >= 264)
A combined book (version not 8, flag 0x800) names the record 0 of its
version-8 part in EXTH 121; fields 20, 28, 36, 108, 264, 272 come from the
first record 0, everything else from the version-8 one. EXTH block at
16 + header length: "EXTH", total length, count, then items (type, length
with the 8 head bytes, data). The metadata document is the resource that
EXTH 129 names ("brevel:embed:NNNN", base-32 index + 1) at record first
resource + index: a "RESC" record (key-value text at u32 4, version u32 8,
text length u32 12), its content cut to the "size" attribute.

The text (skeletons, fragments, flows): the version-8 header's text records
1..N (u16 at 8) after its record, trailing entries removed (flags u32 at
240), decoded by compression (u16 at 0: 1 none, 2 PalmDOC, 17480 Huffdic);
flows from the FDST record (low16 at 192: "FDST", 12, count, then start and
end per flow). Fragment index at 248 (key: insert position; tag 6 offset
after the skeleton and length, tag 2 CNCX offset of "P-" or "S-" + XPath,
tag 3 skeleton, tag 4 id), skeleton index at 252 (key "SKEL" + id; tag 6
start and length, tag 1 fragment count, tag 3 parent). Resources from the
first resource record: "RESC" (key-value text at u32 4, length u32 12,
version u32 8), "VIDE"/"AUDI" (header length u32 4), "FONT" (decoded size
u32 4, flags u32 8 with 0x1 zlib, header length u32 12), others whole.
Locations: a DATP set at the location-map record (low16 at 256), or a
location index there (entry n, keyed by its first position, is location
n + 1), else 150 positions a location.
"""

import hashlib
import html.entities
import struct
import zlib
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import datp  # noqa: E402
import huffdic  # noqa: E402
import index_records  # noqa: E402
import palmdoc  # noqa: E402
import pdb_list  # noqa: E402

ABSENT = 0xFFFFFFFF


class Fail(Exception):
    def __init__(self, code):
        Exception.__init__(self, code)
        self.code = code


def u32(b, o, fallback=0):
    return int.from_bytes(b[o:o + 4], "big") if o + 4 <= len(b) else fallback


def low16(b, o):
    return int.from_bytes(b[o + 2:o + 4], "big") if o + 4 <= len(b) else 0xFFFF


def records(data):
    """The records' bytes, from pdb_list's listing (sizes; records are
    contiguous and the last one ends the file)."""
    lines = pdb_list.listing(data)
    sizes = [int(line.split()[1]) for line in lines[1:]]
    end = len(data)
    out = []
    for size in reversed(sizes):
        out.append(data[end - size:end])
        end -= size
    return list(reversed(out))


def exth_block(rec):
    """(block bytes, count) of a record 0, or None."""
    if len(rec) < 224 or rec[16:20] != b"TAVO" or u32(rec, 36) < 4 or not u32(rec, 128) & 0x40:
        return None
    start = 16 + u32(rec, 20)
    if start + 12 > len(rec) or rec[start:start + 4] != b"EXTH":
        return None
    total = min(u32(rec, start + 4), len(rec) - start)
    return rec[start:start + total], u32(rec, start + 8)


def items(block):
    """The (type, data) of the items, as the EXTH stepping delivers them."""
    if block is None:
        return []
    data, count = block
    out = []
    pos, remaining, first = 0, len(data), True
    for _ in range(count):
        if remaining < 8:
            break
        step = 12 if first else u32(data, pos + 4)
        if first and remaining < 12:
            break
        if not first and (step < 8 or step > remaining):
            break
        remaining -= step
        if remaining < 8:
            break
        pos += step
        first = False
        typ, length = u32(data, pos), u32(data, pos + 4)
        if length > remaining or length < 8:
            break
        out.append((typ, data[pos + 8:pos + length]))
    return out


def codec(encoding):
    return {65001: "utf-8", 1252: "cp1252"}.get(encoding, "utf-8")


def text(raw, encoding):
    """Bytes of the book's encoding as UTF-8: UTF-8 kept as it is, code page
    1252 converted (its five unassigned bytes as the same code points)."""
    if encoding != 1252:
        return raw
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252")
                   for b in raw).encode("utf-8")


def number(raw):
    return int.from_bytes(raw, "big") if 1 <= len(raw) <= 4 else ABSENT


def field(b):
    return b.replace(b"\\", b"\\\\").replace(b"\t", b"\\t").replace(b"\n", b"\\n")


class Book:
    def __init__(self, data):
        try:
            self.recs = records(data)
        except ValueError:
            raise Fail(6)
        self.name = data[:32].split(b"\0", 1)[0]
        if not self.recs:
            raise Fail(7)
        r0 = self.recs[0]
        hlen = u32(r0, 20)
        if len(r0) < 260 or (hlen >= 249 and len(r0) < 268) or (hlen >= 264 and len(r0) < 276):
            raise Fail(7)
        self.encoding = u32(r0, 28)
        self.version = u32(r0, 36)
        self.first_res = u32(r0, 108)
        self.wordmap = u32(r0, 264) if hlen >= 249 and u32(r0, 264) != ABSENT else ABSENT
        self.hdstart = u32(r0, 272) if hlen >= 264 else ABSENT
        self.base = 0
        self.combined = False
        header = r0
        if self.version != 8:
            flags = u32(r0, 128)
            if not flags & 0x800:
                raise Fail(24)
            self.combined = True
            found = [d for t, d in items(exth_block(r0)) if t == 121]
            if not found or len(found[0]) < 4:
                raise Fail(20)
            start = u32(found[0], 0)
            if flags & 0x4000:
                if self.hdstart == ABSENT:
                    raise Fail(85)
                info = [d for t, d in items(exth_block(r0)) if t == 536]
                if not info or not info[0]:
                    raise Fail(20)
                if not containers_ok(info[0].decode(codec(self.encoding), "replace")):
                    raise Fail(21)
            if start >= len(self.recs) or len(self.recs[start]) < 264:
                raise Fail(7)
            header = self.recs[start]
            self.base = start
        elif len(r0) < 264:
            raise Fail(7)
        self.header = header
        if u32(header, 128) & 0x10:
            last = self.recs[-1] if len(self.recs) > self.base else None
            if last is None or last[:4] != b"\xe9\x8e\x0d\x0a":
                raise Fail(77)
        self.block = exth_block(header)

    def exth(self):
        if self.block is None:
            raise Fail(20)
        return items(self.block)

    def details(self):
        its = self.exth()
        h = self.header
        texts = {101: "publisher", 103: "description", 106: "publicationDate", 109: "rights",
                 113: "ctid", 208: "watermark", 501: "cdeType", 503: "title", 504: "cdeKey"}
        nums = {114: "version", 115: "sampleFlag", 116: "startReadingLocation", 120: "tscFlag",
                204: "creatorSoftware", 205: "creatorMajorVersion", 206: "creatorMinorVersion",
                207: "creatorBuildNumber", 401: "clippingLimit", 402: "publisherLimitFlag",
                404: "ttsFlag", 450: "locationsMatchFlag", 452: "sampleStartLocation",
                453: "sampleEndLocation"}
        d = {name: b"" for name in texts.values()}
        d.update({name: ABSENT for name in nums.values()})
        authors = []
        for t, raw in its:
            if t == 100:
                value = text(raw, self.encoding)
                if value:
                    authors.append(value)
            elif t in texts:
                d[texts[t]] = text(raw, self.encoding)
            elif t in nums:
                d[nums[t]] = number(raw)
        if not d["title"]:
            off, n = u32(h, 84), u32(h, 88)
            d["title"] = text(h[off:off + n], self.encoding) if off + n <= len(h) else b""
        d["title"] = decode_references(d["title"])
        name = text(self.name, self.encoding)
        unique = u32(h, 32, ABSENT)
        lines = [(b"authors", a) for a in authors]
        lines.append((b"guid", name + (":%08X" % unique).encode()))
        lines.append((b"databaseName", name))
        for key in ("title", "publicationDate", "rights", "ctid", "cdeKey", "cdeType",
                    "publisher", "watermark", "description"):
            lines.append((key.encode(), d[key]))
        header_numbers = {"uniqueId": unique, "contentLanguage": u32(h, 92, ABSENT),
                          "contentType": u32(h, 24, ABSENT), "bookSize": u32(h, 4, ABSENT),
                          "specialFeatures": u32(h, 128, 0)}
        d.update(header_numbers)
        for key in ("uniqueId", "clippingLimit", "contentLanguage", "sampleStartLocation",
                    "sampleEndLocation", "version", "startReadingLocation", "contentType",
                    "ttsFlag", "sampleFlag", "publisherLimitFlag", "tscFlag",
                    "locationsMatchFlag", "bookSize", "specialFeatures", "creatorSoftware",
                    "creatorMajorVersion", "creatorMinorVersion", "creatorBuildNumber"):
            lines.append((key.encode(), str(d[key]).encode()))
        return lines

    def document(self):
        """The metadata document's bytes, or raises the SDK's code."""
        uris = [text(d, self.encoding) for t, d in self.exth() if t == 129]
        uris = [u for u in uris if u]
        if not uris:
            raise Fail(27)
        m = re.match(rb"(?i)^brevel:embed:([0-9a-v]{4})(\?.*)?$", uris[0])
        if not m:
            raise Fail(27 if re.match(rb"(?i)^brevel:flow:", uris[0]) is None else 18)
        n = int(m.group(1), 32)
        if n == 0:
            raise Fail(27)
        rec_no = self.first_res + n - 1
        if self.first_res == ABSENT or rec_no >= len(self.recs):
            raise Fail(27)
        rec = self.recs[rec_no]
        attrs = {}
        content = rec
        if rec[:4] == b"RESC":
            if u32(rec, 8) != 1:
                raise Fail(27)
            off, n = u32(rec, 4), u32(rec, 12)
            if off + n >= len(rec):
                raise Fail(27)
            for pair in rec[off:off + n].split(b"&"):
                key, _, value = pair.partition(b"=")
                attrs.setdefault(key, value)
            content = rec[off + n:]
        size = len(content)
        if b"size" in attrs:
            size = int(attrs[b"size"], 32)
        if size > len(content):
            raise Fail(27)
        if attrs.get(b"type") is None or int(attrs[b"type"], 32) != 1:
            raise Fail(71)
        if attrs.get(b"version") is None or int(attrs[b"version"], 32) != 1:
            raise Fail(70)
        return content[:size]


def containers_ok(info):
    for part in info.split("|"):
        if not part:
            continue
        ident, colon, rng = part.partition(":")
        if not ident or not colon or rng.count("-") != 1:
            return False
    return True


def decode_references(raw):
    def one(m):
        body = m.group(1)
        if body.startswith(b"#x") or body.startswith(b"#X"):
            digits, base = body[2:], 16
        elif body.startswith(b"#"):
            digits, base = body[1:], 10
        else:
            cp = html.entities.name2codepoint.get(body.decode("ascii", "replace"))
            return chr(cp).encode("utf-8") if cp else m.group(0)
        try:
            cp = int(digits, base)
        except ValueError:
            return m.group(0)
        if cp == 0 or 0xD800 <= cp <= 0xDFFF or cp > 0x10FFFF or (cp < 32 and cp not in (9, 10, 13)):
            return m.group(0)
        return chr(cp).encode("utf-8")
    return re.sub(rb"&(#[xX][0-9A-Fa-f]+|#[0-9]+|[A-Za-z][A-Za-z0-9]*);", one, raw)


TOKEN = re.compile(rb"<!--.*?-->|<[?!][^>]*>|</[^>]*>|<[^>]*>|[^<]+", re.S)
ATTR = re.compile(rb"""([^\s=/>]+)\s*=\s*("[^"]*"|'[^']*')""")


def nodes(doc):
    """('element', name, attrs) or ('text', bytes) or ('other',) per node."""
    for m in TOKEN.finditer(doc):
        tok = m.group(0)
        if tok.startswith(b"<!") or tok.startswith(b"<?") or tok.startswith(b"</"):
            yield ("other",)
        elif tok.startswith(b"<"):
            body = tok[1:-1].rstrip(b"/")
            name = re.match(rb"[^\s/>]*", body).group(0)
            attrs = {}
            for a in ATTR.finditer(body[len(name):]):
                attrs.setdefault(a.group(1).lower(), a.group(2)[1:-1])
            yield ("element", name, attrs)
        else:
            yield ("text", tok)


def lookup(doc, name):
    seq = list(nodes(doc))
    lname = name.lower()
    for i, node in enumerate(seq):
        if node[0] != "element":
            continue
        if node[1].lower() == b"meta" and node[2].get(b"name", b"").lower() == lname \
                and node[2].get(b"content"):
            return node[2][b"content"]
        if node[1].lower() == lname and i + 1 < len(seq) and seq[i + 1][0] == "text" \
                and seq[i + 1][1]:
            return seq[i + 1][1]
    return None


def spine(doc, skeleton, attr):
    for node in nodes(doc):
        if node[0] == "element" and node[1].lower() == b"itemref" \
                and node[2].get(b"skelid") == str(skeleton).encode() and node[2].get(attr.lower()):
            return node[2][attr.lower()]
    return None


def cmd_open(book, out):
    out.append(b"part\t%s\t%d" % (b"combined" if book.combined else b"plain", book.base))
    out.append(b"header\t%d\t%d\t%d\t%d\t%d\t%d" % (u32(book.header, 4), book.encoding,
                                                     book.version, book.first_res, book.wordmap,
                                                     book.hdstart))
    h = book.header
    out.append(b"index\t%d\t%d\t%d\t%d\t%d\t%d" % (low16(h, 244), low16(h, 248), low16(h, 252),
                                                    low16(h, 256), low16(h, 260), low16(h, 48)))
    result = 0
    try:
        for key, value in book.details():
            out.append(b"detail\t" + key + b"\t" + field(value))
    except Fail as f:
        result = f.code
    try:
        its = book.exth()
        cover = []
        for t in (203, 201, 202):
            found = [number(d) for typ, d in its if typ == t]
            cover.append(found[0] if found else ABSENT)
        out.append(b"cover\t%d\t%d\t%d" % tuple(cover))
    except Fail as f:
        result = result or f.code
    out.append(b"result\t%d" % result)


def cmd_exth(book, typ, out):
    try:
        its = [d for t, d in book.exth() if t == typ]
    except Fail as f:
        for kind in (b"string", b"uint", b"strings", b"uints", b"bytes"):
            out.append(b"%s\t%d" % (kind, f.code))
        return
    texts = [text(d, book.encoding) for d in its]
    texts = [t for t in texts if t]
    out.append(b"string\t0\t" + field(texts[0]) if texts else b"string\t21")
    out.append(b"uint\t0\t%d" % number(its[0]) if its else b"uint\t21")
    out.append(b"strings\t0" + b"".join(b"\t" + field(t) for t in texts) if texts
               else b"strings\t21")
    out.append(b"uints\t0" + b"".join(b"\t%d" % number(d) for d in its) if its else b"uints\t21")
    out.append(b"bytes\t0\t%d\t%s" % (len(its[0]), hashlib.md5(its[0]).hexdigest().encode())
               if its else b"bytes\t21")


def cmd_meta(book, args, out):
    try:
        doc, code = book.document(), 0
    except Fail as f:
        doc, code = None, f.code
    for arg in args:
        raw = arg.encode("utf-8", "surrogateescape")
        m = re.match(rb"^([0-9]{1,9}):(.*)$", raw, re.S)
        value = None
        if doc is not None:
            value = spine(doc, int(m.group(1)), m.group(2)) if m else lookup(doc, raw)
        c = code if doc is None else (0 if value is not None else 76)
        out.append(b"meta\t%s\t%d" % (field(raw), c) + (b"\t" + field(value) if c == 0 else b""))


def cmd_names(book, out):
    try:
        doc = book.document()
    except Fail:
        return
    seen = []
    for node in nodes(doc):
        if node[0] != "element":
            continue
        names = [node[1]]
        if node[1].lower() == b"meta" and b"name" in node[2]:
            names.append(node[2][b"name"])
        if node[1].lower() == b"itemref" and b"skelid" in node[2]:
            names += [node[2][b"skelid"] + b":" + a for a in node[2] if a != b"skelid"]
        for n in names:
            if n and b"\t" not in n and b"\n" not in n and n not in seen:
                seen.append(n)
    out.extend(seen)


# ---- Text, skeletons and fragments --------------------------------------------

FONT_LIMIT = 32 << 20
B32 = "0123456789ABCDEFGHIJKLMNOPQRSTUV"


def base32(n, width):
    digits = ""
    while n:
        digits = B32[n % 32] + digits
        n //= 32
    return digits.rjust(width, "0")


class Content:
    """The version-8 part's text, flows and content indexes."""

    def __init__(self, book):
        self.book = book
        h = book.header
        self.size = u32(h, 4)
        compression = int.from_bytes(h[0:2], "big")
        count = int.from_bytes(h[8:10], "big")
        flags = u32(h, 240) if len(h) >= 244 else 0
        recs = book.recs
        decoder = None
        if compression == 17480:
            first = book.base + u32(h, 112)
            decoder = huffdic.Decoder(recs[first], recs[first + 1:first + u32(h, 116)])
        out = bytearray()
        for r in range(book.base + 1, book.base + 1 + count):
            rec = recs[r]
            rec = rec[:len(rec) - huffdic.trailing_size(rec, flags & ~1, flags & 1)]
            if compression == 2:
                out += palmdoc.decode(rec)
            elif decoder is not None:
                decoder.decode(rec, out)
            else:
                out += rec
        self.text = bytes(out)
        fdst = low16(h, 192)
        self.flows = [(0, len(self.text))]
        if fdst != 0xFFFF and book.base + fdst < len(recs):
            f = recs[book.base + fdst]
            if f[:4] == b"FDST":
                n = u32(f, 8)
                self.flows = [(u32(f, 12 + 8 * i), u32(f, 16 + 8 * i)) for i in range(n)]

    def index(self, field):
        return index_records.IndexFile(self.book.recs, self.book.base + low16(self.book.header,
                                                                              field))

    def skeletons(self):
        """{id: (start, length, count, parent)} of the entries whose tags read, with the
        code of the first that does not: (table, code)."""
        index = self.index(252)
        table = {}
        for raw, body, _ in index.entries():
            tags = index.tags(body)
            key = bytes(raw)
            if not key.startswith(b"SKEL"):
                continue
            ident = int(re.match(rb"[0-9]*", key[4:]).group(0) or b"0")
            if len(tags.get(6, [])) < 2:
                table[ident] = 12
            elif not tags.get(1):
                table[ident] = 12
            elif tags.get(3):
                table[ident] = 26
            else:
                table[ident] = (tags[6][0], tags[6][1], tags[1][0], ABSENT)
        return table

    def pool(self, index, ref):
        rec = self.book.recs[index.n + 1 + index.data_count + (ref >> 16)]
        at = ref & 0xFFFF
        length, at = index_records.varint(rec, at, len(rec))
        return rec[at:at + length]

    def fragments(self):
        """[(id, position, skeleton, start, length, type, xpath) or code] in index order."""
        index = self.index(248)
        out = []
        for raw, body, _ in index.entries():
            tags = index.tags(body)
            if len(tags.get(6, [])) < 2 or not tags.get(2) or not tags.get(3) or not tags.get(4):
                out.append(12)
                continue
            link = self.pool(index, tags[2][0])
            out.append((tags[4][0], int(bytes(raw)), tags[3][0], tags[6][0], tags[6][1],
                        b"S" if link[:1] == b"S" else b"P", link[2:]))
        return out

    def fragment_text(self, skeletons, f):
        skel = skeletons.get(f[2])
        if not isinstance(skel, tuple):
            return 25
        start = skel[0] + skel[1] + f[3]
        if start + f[4] > self.size:
            return 17
        return self.text[start:start + f[4]]


def cmd_skeletons(book, out):
    content = Content(book)
    skeletons = content.skeletons()
    ident = 0
    result = 0
    while ident in skeletons:
        skel = skeletons[ident]
        if not isinstance(skel, tuple):
            result = skel
            break
        start, length, count, parent = skel
        if start + length > content.size:
            result = 10
            break
        md5 = hashlib.md5(content.text[start:start + length]).hexdigest().encode()
        out.append(b"skel\t%d\t%d\t%d\t%d\t%d\t%s" % (ident, start, length, count, parent, md5))
        ident += 1
    if result == 0:
        result = 32 if content.size == 0 else 0
    if result == 0:
        for f in content.fragments():
            if not isinstance(f, tuple):
                result = f
                break
            text = content.fragment_text(skeletons, f)
            if not isinstance(text, bytes):
                result = text
                break
            out.append(b"frag\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s" % (
                f[0], f[1], f[2], f[3], f[4], f[5], hashlib.md5(text).hexdigest().encode(),
                field(f[6])))
    out.append(b"result\t%d" % result)


def cmd_fragments(book, args, out):
    content = Content(book)
    frags = content.fragments()
    for arg in args:
        raw = arg.encode("utf-8", "surrogateescape")
        line = b"at\t" + field(raw) + b"\t"
        m = re.match(rb"^brevel:pos:fid:([0-9A-Va-v]{4}):off:([0-9A-Va-v]{10})$", raw)
        if re.match(rb"^[0-9]+$", raw):
            p = int(raw)
            if p >= content.size:
                out.append(line + b"32")
                continue
            at = 0
            while at + 1 < len(frags) and frags[at + 1][1] <= p:
                at += 1
            f = frags[at]
            if p >= f[1] and p - f[1] >= f[4] and at + 1 < len(frags):
                f = frags[at + 1]
            offset = 0 if p < f[1] else (f[4] - 1 if p - f[1] > f[4] else p - f[1])
        elif m:
            n, offset = int(m.group(1), 32), int(m.group(2), 32)
            if n >= len(frags):
                out.append(line + b"15")
                continue
            f = frags[n]
            offset = f[4] - 1 if f[4] < offset else offset
        else:
            out.append(line + b"48")
            continue
        out.append(line + b"0\t%d\t%d" % (f[0], offset))


def resource(rec, uri):
    """(code, content, uri) of a book resource record, as the SDK hands it out."""
    if rec[:4] == b"RESC":
        if u32(rec, 8) != 1:
            return 69, None, uri
        off, n = u32(rec, 4), u32(rec, 12)
        if n and off + n <= len(rec) and b"?" not in rec[off:off + n]:
            uri += b"?" + rec[off:off + n]
    code, content = extract(rec)
    if code:
        return code, None, uri
    attrs = uri.partition(b"?")[2]
    size = len(content)
    for pair in attrs.split(b"&") if attrs else []:
        key, _, value = pair.partition(b"=")
        if key == b"size":
            if re.match(rb"^[0-9A-Va-v]+$", value) and int(value, 32) <= ABSENT:
                size = int(value, 32)
            break
    if size > len(content):
        return 74, None, uri
    return 0, content[:size], uri


def extract(rec):
    kind = rec[:4]
    if kind not in (b"RESC", b"VIDE", b"AUDI", b"FONT"):
        return 0, rec
    end = {b"RESC": u32(rec, 4) + u32(rec, 12), b"FONT": u32(rec, 12)}.get(kind, u32(rec, 4))
    if end >= len(rec):
        return 67, None
    if kind != b"FONT":
        return 0, rec[end:]
    head = rec[:min(end, 16)]
    if u32(head, 8) & 1 == 0:
        return 0, rec[end:]
    size = u32(head, 4)
    if size == 0 or size > FONT_LIMIT:
        return 59, None
    try:
        inflater = zlib.decompressobj()
        data = inflater.decompress(rec[end:], size + 1)
        if len(data) > size or not inflater.eof:
            return 59, None
    except zlib.error:
        return 59, None
    return 0, data + b"\0" * (size - len(data))


def embed_uri(index):
    return b"brevel:embed:" + base32(index + 1, 4).encode()


MIME = {0: b"image/jpg", 1: b"image/gif", 2: b"image/png", 3: b"image/bmp"}


def container_list(recs, base):
    """The "brevel" parts of the metainfo records, or None when one is missing."""
    head = recs[base]
    first, count = u32(head, 32), u32(head, 36)
    text = b""
    for k in range(count):
        if base + first + k >= len(recs):
            return None
        text += recs[base + first + k]
    return [part for part in text.split(b"|") if part[:6].lower() == b"brevel"]


def container_lines(recs, ident, base, out):
    listed = container_list(recs, base)
    last = max([int(u[13:17], 32) for u in listed or []
                if re.match(rb"(?i)^brevel:embed:[0-9a-v]{4}(\?|$)", u)] + [0])
    i = 0
    while True:
        rec = recs[base + 1 + i] if base + 1 + i < len(recs) else b""
        header = u32(rec, 8)
        if len(rec) <= 11 or rec[:4] != b"CRES" or header > len(rec):
            if i >= last:
                break
            out.append(b"cres\t%d\t%d\t27" % (ident, i))
            i += 1
            continue
        mime = MIME.get(u32(rec, 4), b"")
        payload = rec[header:]
        code, content = extract(payload)
        line = b"cres\t%d\t%d\t" % (ident, i)
        if code == 0 and len(content) < len(payload):
            code = 74
        if code:
            out.append(line + b"%d" % code)
        else:
            uri = embed_uri(i) + (b"?mime=" + mime if mime else b"")
            out.append(line + b"0\t%d\t%s\t%s\t%s" % (len(content), mime,
                                                      hashlib.md5(content).hexdigest().encode(),
                                                      field(uri)))
        i += 1
    if listed is None:
        out.append(b"list\t%d\tcode 7" % ident)
    for part in listed or []:
        out.append(b"list\t%d\t%s" % (ident, field(part)))


def cmd_resources(book, out):
    recs = book.recs
    i = 0
    while book.first_res != ABSENT and book.first_res + i < len(recs):
        code, content, uri = resource(recs[book.first_res + i], embed_uri(i))
        line = b"res\t%d\t%d" % (i, code)
        if code == 0:
            line += b"\t%d\t%s\t%s" % (len(content), hashlib.md5(content).hexdigest().encode(),
                                      field(uri))
        out.append(line)
        i += 1
    content = Content(book)
    for n, (start, end) in enumerate(content.flows):
        flow = content.text[start:end]
        out.append(b"flow\t%d\t0\t%d\t%s" % (n, len(flow), hashlib.md5(flow).hexdigest().encode()))
    entries = []
    if book.combined and u32(recs[0], 128) & 0x4000:
        info = [d for t, d in items(exth_block(recs[0])) if t == 536][0]
        base = book.hdstart
        for part in info.split(b"|"):
            if not part:
                continue
            ident, _, rng = part.partition(b":")
            first, _, last = rng.partition(b"-")
            entries.append((len(entries), ident, base))
            base = book.hdstart + int(last) + 1
    for n, ident, _ in entries:
        out.append(b"container\t%d\t%s" % (n, field(text(ident, book.encoding))))
    for n, _, base in entries:
        container_lines(recs, n, base, out)
    out.append(b"result\t%d" % (0 if entries else 78))


def datp_values(recs, first):
    head = recs[first]
    header, count, shift = struct.unpack_from(">IBB", head, 4)
    values = []
    for r in range(count):
        rec = recs[first + r]
        h, k, s, n = struct.unpack_from(">IBBH", rec, 4)
        w = rec[12] if h >= 13 else 2
        base = h + (4 * k if r == 0 else 0)
        start = base + 4 * ((n + (1 << s) - 1) >> s)
        values += [struct.unpack_from(">H" if w == 2 else ">I", rec, start + w * j)[0]
                   for j in range(n)]
    return values


def location_map(book):
    """("datp", values), ("index", first positions) or None (the default rule)."""
    h = book.header
    if h[258:260] == b"\xff\xff":
        return None
    r = book.base + low16(h, 256)
    if r < len(book.recs) and len(book.recs[r]) > 12 and book.recs[r][:4] == b"DATP":
        return "datp", datp_values(book.recs, r)
    try:
        index = index_records.IndexFile(book.recs, r)
        keys = [int(re.match(r"[0-9]*", index.text(raw)).group(0) or "0")
                for raw, _, _ in index.entries()]
    except (index_records.Bad, IndexError, struct.error):
        return None
    return ("index", keys) if keys else None


def location_table(book):
    found = location_map(book)
    return found[1] if found and found[0] == "datp" else None


def index_location(keys, kind, n):
    if kind == "p":
        before = [e for e, k in enumerate(keys) if k <= n]
        return (before[-1] if before else 0) + 1
    return keys[min(max(n, 1), len(keys)) - 1]


def cmd_locations(book, args, out):
    found = location_map(book)
    values = location_table(book)
    size = u32(book.header, 4)
    for arg in args:
        kind, n = arg[0], int(arg[2:])
        if found and found[0] == "index":
            value = index_location(found[1], kind, n)
        elif values is None:
            value = n // 150 + 1 if kind == "p" else min((max(n, 1) - 1) * 150, size)
        elif kind == "p":
            running, value = 0, len(values)
            for e, v in enumerate(values):
                if running <= n < running + v:
                    value = e
                    break
                running += v
        else:
            a = min(max(n, 1) - 1, len(values) - 1)
            value = sum(values[:a + 1])
        out.append(b"%s\t%d\t%d" % (kind.encode(), n, value))


def cmd_locargs(book, out):
    found = location_map(book)
    size = u32(book.header, 4)
    count = size // 150 + 1 if found is None else len(found[1])
    out.extend(b"p:%d" % p for p in range(0, size, 150))
    out.extend(b"l:%d" % n for n in range(0, count + 2))


def cmd_fraguris(book, out):
    for n, f in enumerate(Content(book).fragments()):
        if isinstance(f, tuple):
            out.append(b"brevel:pos:fid:%s:off:%s" % (base32(n, 4).encode(),
                                                      base32(0, 10).encode()))


def cmd_embeds(book, out):
    content = Content(book)
    skeletons = content.skeletons()
    seen = []
    for f in content.fragments():
        if not isinstance(f, tuple):
            continue
        markup = content.fragment_text(skeletons, f)
        if isinstance(markup, bytes):
            for m in re.finditer(rb"brevel:embed:[0-9A-Va-v]{4}(\?[^\"')\s]*)?", markup):
                if m.group(0) not in seen:
                    seen.append(m.group(0))
    out.extend(seen)


def cmd_container(path, out):
    with open(path, "rb") as f:
        recs = records(f.read())
    container_lines(recs, 0, 0, out)



def cmd_wordmap(book, out):
    """The word-break map: header record H ("GESW", version 1), then N data
    records of (zlib or stored) payloads of chunk headers and run codes."""
    h = book.wordmap
    if h == ABSENT:
        out.append(b"result\t18")
        return
    recs = book.recs
    head = recs[h] if h < len(recs) else b""
    if head[:4] != b"GESW" or len(head) < 36 or u32(head, 4) != 1:
        out.append(b"result\t7")
        return
    table, dsize, csize, dist, n, mask, flags = (u32(head, o) for o in (8, 12, 16, 20, 24, 28, 32))
    mask &= 0xFF
    if h + n >= len(recs) or (n and len(head) < table + dist * (n - 1) + 4):
        out.append(b"result\t7")
        return
    out.append(b"map\t%d\t%d\t%d" % (n, flags, mask))
    for k in range(n):
        rec = recs[h + 1 + k]
        if rec[:4] != b"GESW":
            break
        stored = rec[dsize:]
        try:
            payload = zlib.decompress(stored) if flags & 1 else stored
        except zlib.error:
            break
        count = u32(rec, 8)
        codes = payload[count * csize:]
        offset = 0
        for c in range(count):
            start, skip, ncodes = (u32(payload, c * csize + o) for o in (0, 4, 8))
            ncodes &= 0xFFFF
            pos = (start + skip) & 0xFFFFFFFF
            space = False
            for code in codes[offset:offset + ncodes]:
                if code & 0x80:
                    space = space or bool(code & 0x40)
                    pos += code & mask
                    continue
                length = code & mask if code & 0x40 else code
                out.append(b"entry\t%d\t%d\t%d\t%d" % (pos, pos + length - 1,
                                                       0 if code & 0x40 else 1, 1 if space else 0))
                space = False
                pos += length
            offset += ncodes
    out.append(b"result\t0")

def v8nav():
    import v8nav as module  # noqa: E402 (reads this module's records)
    return module


def main(argv):
    commands = ("open", "exth", "meta", "types", "names", "skeletons", "fragments", "resources",
                "container", "locations", "locargs", "fraguris", "embeds", "wordmap", "toc",
                "guide")
    if len(argv) < 3 or argv[1] not in commands:
        sys.stderr.write(__doc__)
        return 2
    out = []
    if argv[1] == "container":
        cmd_container(argv[2], out)
        sys.stdout.buffer.write(b"".join(line + b"\n" for line in out))
        return 0
    with open(argv[2], "rb") as f:
        data = f.read()
    try:
        book = Book(data)
    except Fail as f:
        if argv[1] in ("open", "exth", "meta", "skeletons", "resources", "toc", "guide"):
            out.append(b"result\t%d" % f.code)
        book = None
    if book is not None:
        if argv[1] == "open":
            cmd_open(book, out)
        elif argv[1] == "exth":
            for typ in argv[3:]:
                cmd_exth(book, int(typ), out)
        elif argv[1] == "meta":
            cmd_meta(book, argv[3:], out)
        elif argv[1] == "types":
            try:
                out.extend(sorted({b"%d" % t for t, _ in book.exth()}, key=int))
            except Fail:
                pass
        elif argv[1] == "names":
            cmd_names(book, out)
        else:
            run = {"skeletons": lambda: cmd_skeletons(book, out),
                   "fragments": lambda: cmd_fragments(book, argv[3:], out),
                   "resources": lambda: cmd_resources(book, out),
                   "locations": lambda: cmd_locations(book, argv[3:], out),
                   "locargs": lambda: cmd_locargs(book, out),
                   "fraguris": lambda: cmd_fraguris(book, out),
                   "embeds": lambda: cmd_embeds(book, out),
                   "wordmap": lambda: cmd_wordmap(book, out),
                   "toc": lambda: v8nav().toc_lines(book, out),
                   "guide": lambda: v8nav().guide_lines(book, out)}
            run[argv[1]]()
    sys.stdout.buffer.write(b"".join(line + b"\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
