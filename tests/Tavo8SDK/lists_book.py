#!/usr/bin/env python3
"""Writes a small EPUB 2 book whose NCX carries, beside its navigation map
(two chapters, the first with a child entry that carries an author, a
description and a masthead image), two navigation lists:
"Figures" (class figures, two targets) and "Tables" (class tables, one
target). The converter keeps the lists as the book's secondary tables of
contents.

Usage: lists_book.py OUT.epub
"""
import struct
import sys
import zipfile
import zlib

out = sys.argv[1]
opf = '''<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Lists</dc:title><dc:identifier id="id">x1</dc:identifier><dc:language>en</dc:language></metadata>
<manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>
<item id="c2" href="c2.xhtml" media-type="application/xhtml+xml"/>
<item id="img" href="x.png" media-type="image/png"/></manifest>
<spine toc="ncx"><itemref idref="c1"/><itemref idref="c2"/></spine></package>'''
def chap(n):
    return ('<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>C%d</title></head><body>'
            '<h1 id="h">Chapter %d</h1><p id="a">Alpha beta gamma.</p><p id="b">Delta <img id="f" src="x.png" alt="fig"/> epsilon.</p></body></html>' % (n, n))
ncx = '''<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" xmlns:qlv="http://ns.norvan.example/qlv/2010" version="2005-1"><head><meta name="dtb:uid" content="x1"/></head>
<docTitle><text>Lists</text></docTitle>
<navMap>
<navPoint id="p1" playOrder="1"><navLabel><text>Chapter 1</text></navLabel><content src="c1.xhtml"/>
 <navPoint id="p11" playOrder="2"><navLabel><text>Alpha</text></navLabel><content src="c1.xhtml#a"/>
  <qlv:meta name="author">Ann Author</qlv:meta><qlv:meta name="description">About &amp; alpha</qlv:meta>
  <qlv:meta-img name="mastheadImage" src="x.png"/></navPoint></navPoint>
<navPoint id="p2" playOrder="3"><navLabel><text>Chapter 2</text></navLabel><content src="c2.xhtml"/></navPoint>
</navMap>
<navList id="l1" class="figures"><navLabel><text>Figures</text></navLabel>
 <navTarget id="t1" playOrder="4"><navLabel><text>Figure one</text></navLabel><content src="c1.xhtml#b"/></navTarget>
 <navTarget id="t2" playOrder="5"><navLabel><text>Figure two</text></navLabel><content src="c2.xhtml#b"/></navTarget>
</navList>
<navList id="l2" class="tables"><navLabel><text>Tables</text></navLabel>
 <navTarget id="t3" playOrder="6"><navLabel><text>Table one</text></navLabel><content src="c2.xhtml#a"/></navTarget>
</navList>
</ncx>'''
def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"\x80\x20\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


with zipfile.ZipFile(out, 'w') as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
    z.writestr('META-INF/container.xml', '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>')
    z.writestr('OEBPS/content.opf', opf)
    z.writestr('OEBPS/toc.ncx', ncx)
    z.writestr('OEBPS/c1.xhtml', chap(1))
    z.writestr('OEBPS/c2.xhtml', chap(2))
    z.writestr('OEBPS/x.png', png(40, 30))
