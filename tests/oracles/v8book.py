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
"""

import hashlib
import html.entities
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


def main(argv):
    if len(argv) < 3 or argv[1] not in ("open", "exth", "meta", "types", "names"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    out = []
    try:
        book = Book(data)
    except Fail as f:
        if argv[1] in ("open", "exth", "meta"):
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
        else:
            cmd_names(book, out)
    sys.stdout.buffer.write(b"".join(line + b"\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
