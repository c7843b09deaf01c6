#!/usr/bin/env python3
"""The navigation indexes of a version-8 book, read independently of the
C++ reader for v8book.py's toc and guide commands (the lines of
`bookdump sdktoc FILE` and `bookdump sdkguide FILE`).

Table-of-contents index (record-0 offset 244, low 16 bits): key the entry's
id; tag 1 position, 2 length, 3 label (pool offset), 4 level, 5 class
(optional), 21 parent, 22 first child, 23 last child (absolute entry
numbers). The next sibling of an entry is the following entry when it has
the same parent. Entries keyed after "|" are the secondary tables: first
their nodes, then their entries; each node's first child is its table's
first entry.

Naming index (offset 48): key a column name; tag 11 in groups (type,
index record counted from the column base at offset 80, tag). The
"author" and "description" columns hold pool offsets, "mastheadImage"
resource indexes (embed URIs).

Guide index (offset 260): key the type; tag 6 fragment and offset (a
position URI), else tag 2 a resource index and tag 3 its MIME type; tag 1
the title. Pool strings have their character references decoded.
"""

import v8book
from v8book import base32, embed_uri, field, low16, u32


class Nav:
    def __init__(self, book):
        self.book = book
        self.content = v8book.Content.__new__(v8book.Content)
        self.content.book = book

    def index(self, offset):
        record = low16(self.book.header, offset)
        if record == 0xFFFF:
            return None
        return v8book.index_records.IndexFile(self.book.recs, self.book.base + record)

    def pool(self, index, ref):
        return v8book.decode_references(bytes(self.content.pool(index, ref)))


def columns(nav, toc_record):
    """{name: (type, tag)} of the naming index's columns of the TOC index."""
    naming = nav.index(48)
    if naming is None:
        return {}
    base = low16(nav.book.header, 80)
    found = {}
    for raw, body, _ in naming.entries():
        groups = naming.tags(body).get(11, [])
        for i in range(0, len(groups) - 2, 3):
            if (base + groups[i + 1]) & 0xFFFF == toc_record:
                found[naming.text(raw)] = (groups[i], groups[i + 2] & 0xFF)
    return found


def toc_lines(book, out):
    nav = Nav(book)
    index = nav.index(244)
    if index is None:
        out.append(b"result\t34")
        return
    rows = [(index.text(raw), index.tags(body)) for raw, body, _ in index.entries()]
    n = len(rows)
    cols = columns(nav, low16(book.header, 244))

    def one(tags, tag):
        values = tags.get(tag, [])
        return values[0] if values else None

    def parent(r):
        return one(rows[r][1], 21)

    def following(r):
        return r + 1 if r + 1 < n and parent(r + 1) == parent(r) else None

    def children(r):
        c = one(rows[r][1], 22)
        if c is None or c >= n:
            return []
        kids = [c]
        while True:
            nxt = following(kids[-1])
            if nxt is None or parent(nxt) != r:
                return kids
            kids.append(nxt)

    met = set()

    def show(r, depth):
        if r in met:
            out.append(b"loop\t%d" % r)
            raise StopIteration
        met.add(r)
        tags = rows[r][1]
        label = nav.pool(index, tags[3][0])
        cls = nav.pool(index, tags[5][0]) if tags.get(5) else b""
        out.append(b"toc\t%d\t%d\t%d\t%d\t%s\t%s" % (depth, tags[1][0], tags[2][0], tags[4][0],
                                                     field(cls), field(label)))
        for name in ("author", "description"):
            if name in cols and cols[name][0] == 0:
                for ref in tags.get(cols[name][1], []):
                    out.append(name.encode() + b"\t" + field(nav.pool(index, ref)))
        if "mastheadImage" in cols:
            for value in tags.get(cols["mastheadImage"][1], []):
                out.append(b"masthead\t" + embed_uri(value))
        for c in children(r):
            show(c, depth + 1)

    def walk(r):
        while r is not None:
            show(r, 0)
            r = following(r)

    keys = [k for k, _ in rows]
    try:
        if n:
            walk(0)
        if "|" in keys:
            start = keys.index("|") + 1
        else:
            start = next((i for i, k in enumerate(keys) if k > "|"), n)
        if start < n:
            count = None
            for r in range(start, n):
                c = one(rows[r][1], 22)
                if c is not None or r == n - 1:
                    count = (c - start if c > start else 0) if c is not None else n - start
                    break
            for k in range(count):
                node = start + k
                tags = rows[node][1]
                cls = nav.pool(index, tags[5][0]) if tags.get(5) else b""
                out.append(b"stoc\t%d\t%s\t%s" % (k, field(nav.pool(index, tags[3][0])),
                                                  field(cls)))
                first = one(tags, 22)
                if first is None or first >= n:
                    out.append(b"result\t15")
                    return
                walk(first)
    except StopIteration:
        return
    out.append(b"result\t0")


def guide_lines(book, out):
    nav = Nav(book)
    index = nav.index(260)
    if index is not None:
        for raw, body, _ in index.entries():
            tags = index.tags(body)
            if len(tags.get(6, [])) >= 2:
                uri = b"brevel:pos:fid:%s:off:%s" % (base32(tags[6][0], 4).encode(),
                                                     base32(tags[6][1], 10).encode())
            else:
                uri = embed_uri(tags[2][0]) + b"?mime=" + nav.pool(index, tags[3][0])
            title = nav.pool(index, tags[1][0])
            out.append(b"guide\t%s\t%s\t%s" % (field(index.text(raw).encode("utf-8")),
                                               field(title), field(uri)))
    out.append(b"result\t0")
