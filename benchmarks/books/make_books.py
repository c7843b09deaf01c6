#!/usr/bin/env python3
"""Writes the generated EPUB books that the whole-process timings use.

Usage: make_books.py OUTDIR [KIND ...]

Kinds (all of them when none is named):
  chapters-N   N tiny chapters (a heading and two short paragraphs each)
  text-N       a text book of N chapters of some 40 KB each
  fonts-N      N chapters with two embedded fonts (DejaVu, from the system)
  images-N     N chapters with one generated 800 x 600 PNG each
  css-url-MB   one chapter whose style sheet holds a url(...) of MB megabytes
  big-MB       one chapter of MB megabytes
Each book is written as OUTDIR/KIND.epub. Only the standard library is used;
the contents are fixed, so two runs write the same bytes.
"""

import os
import struct
import sys
import zipfile
import zlib

CONTAINER = """<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>
"""

WORDS = ("the lantern keeper walked along the quiet shore while evening light "
         "settled over harbour stones and gulls returned to their ledges").split()

FONT_DIRS = ("/usr/share/fonts/truetype/dejavu",)
FONT_NAMES = ("DejaVuSans.ttf", "DejaVuSerif.ttf")


def paragraph(seed, words):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(words))


def chapter(title, body, css=None):
    link = '<link rel="stylesheet" type="text/css" href="%s"/>' % css if css else ""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s</title>%s</head>\n'
            '<body>%s</body></html>\n' % (title, link, body))


def png(width, height, seed):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 3 + seed) & 255, (y * 2 + x) & 255, (x ^ y ^ seed) & 255))

    def block(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + block(b"IHDR", header) +
            block(b"IDAT", zlib.compress(bytes(rows), 6)) + block(b"IEND", b""))


class Book:
    def __init__(self, title):
        self.title = title
        self.items = []   # (id, href, media type, bytes)
        self.spine = []
        self.stored = set()   # hrefs kept uncompressed

    def add(self, item_id, href, media, data, spine=False):
        self.items.append((item_id, href, media, data))
        if spine:
            self.spine.append(item_id)

    def opf(self):
        manifest = "".join('<item id="%s" href="%s" media-type="%s"/>\n' % (i, h, m)
                           for i, h, m, _ in self.items)
        manifest += '<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>\n'
        spine = "".join('<itemref idref="%s"/>\n' % i for i in self.spine)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">\n'
                '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
                '<dc:title>%s</dc:title><dc:language>en</dc:language>'
                '<dc:identifier id="id">generated-%s</dc:identifier></metadata>\n'
                '<manifest>\n%s</manifest>\n<spine toc="ncx">\n%s</spine>\n</package>\n'
                % (self.title, self.title, manifest, spine))

    def ncx(self):
        points = "".join(
            '<navPoint id="n%d" playOrder="%d"><navLabel><text>%s</text></navLabel>'
            '<content src="%s"/></navPoint>\n' % (n + 1, n + 1, i, h)
            for n, (i, h, m, _) in enumerate(self.items) if i in self.spine)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">'
                '<head><meta name="dtb:uid" content="generated-%s"/></head>'
                '<docTitle><text>%s</text></docTitle><navMap>\n%s</navMap></ncx>\n'
                % (self.title, self.title, points))

    def write(self, path):
        with zipfile.ZipFile(path, "w") as z:
            def put(name, data, method=zipfile.ZIP_DEFLATED):
                info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
                info.compress_type = method
                z.writestr(info, data)
            put("mimetype", "application/epub+zip", zipfile.ZIP_STORED)
            put("META-INF/container.xml", CONTAINER)
            put("OEBPS/content.opf", self.opf())
            put("OEBPS/toc.ncx", self.ncx())
            for _, href, _, data in self.items:
                put("OEBPS/" + href, data,
                    zipfile.ZIP_STORED if href in self.stored else zipfile.ZIP_DEFLATED)


def text_chapters(book, count, paragraphs, css=None):
    for n in range(count):
        body = "<h1>Chapter %d</h1>" % (n + 1) + "".join(
            "<p>%s</p>" % paragraph(n + p, 60 if paragraphs > 2 else 12) for p in range(paragraphs))
        book.add("c%d" % n, "c%d.xhtml" % n, "application/xhtml+xml",
                 chapter("Chapter %d" % (n + 1), body, css), spine=True)


def make(kind):
    name, _, number = kind.rpartition("-")
    count = int(number)
    book = Book(kind)
    if name == "chapters":
        text_chapters(book, count, 2)
    elif name == "text":
        text_chapters(book, count, 90)
    elif name == "fonts":
        faces = ""
        for n, font in enumerate(FONT_NAMES):
            path = next((os.path.join(d, font) for d in FONT_DIRS
                         if os.path.exists(os.path.join(d, font))), None)
            if path is None:
                raise SystemExit("no %s in %s" % (font, ", ".join(FONT_DIRS)))
            with open(path, "rb") as f:
                book.add("f%d" % n, "f%d.ttf" % n, "application/x-font-truetype", f.read())
            faces += ('@font-face { font-family: "F%d"; src: url(f%d.ttf); }\n' % (n, n) +
                      (".f%d { font-family: \"F%d\"; }\n" % (n, n)))
        book.add("css", "style.css", "text/css", faces)
        for n in range(count):
            body = "<h1>Chapter %d</h1>" % (n + 1) + "".join(
                '<p class="f%d">%s</p>' % (p % 2, paragraph(n + p, 60)) for p in range(20))
            book.add("c%d" % n, "c%d.xhtml" % n, "application/xhtml+xml",
                     chapter("Chapter %d" % (n + 1), body, "style.css"), spine=True)
    elif name == "images":
        for n in range(count):
            book.add("i%d" % n, "i%d.png" % n, "image/png", png(800, 600, n))
            body = ('<h1>Chapter %d</h1><p>%s</p><div><img src="i%d.png" alt="figure %d"/></div>'
                    % (n + 1, paragraph(n, 60), n, n + 1))
            book.add("c%d" % n, "c%d.xhtml" % n, "application/xhtml+xml",
                     chapter("Chapter %d" % (n + 1), body), spine=True)
    elif name == "css-url":
        url = "data:text/plain," + "a\\62 c" * (count * 1024 * 1024 // 6)
        # Stored: deflated, so uniform a text trips the archive's expansion limit.
        book.add("css", "style.css", "text/css", 'p { background: url("%s"); }\n' % url)
        book.stored.add("style.css")
        text_chapters(book, 1, 2, "style.css")
    elif name == "big":
        paragraphs = count * 1024 * 1024 // 430
        text_chapters(book, 1, paragraphs)
    else:
        raise SystemExit("unknown kind: " + kind)
    return book


DEFAULT_KINDS = ("chapters-1000", "chapters-4000", "chapters-16000", "text-10", "text-40",
                 "text-160", "fonts-10", "images-10", "css-url-2", "css-url-10", "big-12",
                 "big-50")


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    for kind in argv[2:] or DEFAULT_KINDS:
        make(kind).write(os.path.join(outdir, kind + ".epub"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
