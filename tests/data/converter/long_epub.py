#!/usr/bin/env python3
"""Writes a plain EPUB of many long chapters: a conversion that lasts long
enough to be stopped while its unpacked book and temporary files exist.

usage: long_epub.py OUTPUT.epub [CHAPTERS]
"""
import sys
import zipfile

CONTAINER = (
    '<?xml version="1.0"?><container version="1.0" '
    'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
    '<rootfile full-path="book.opf" media-type="application/oebps-package+xml"/>'
    '</rootfiles></container>')


def main():
    out = sys.argv[1]
    chapters = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    para = '<p>' + 'Words of a long chapter that goes on. ' * 60 + '</p>'
    chapter = ('<?xml version="1.0" encoding="UTF-8"?>\n'
               '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>C</title></head>'
               '<body>' + para * 20 + '</body></html>\n')
    items = ''.join('<item id="c%d" href="c%d.xhtml" media-type="application/xhtml+xml"/>'
                    % (i, i) for i in range(chapters))
    refs = ''.join('<itemref idref="c%d"/>' % i for i in range(chapters))
    package = ('<?xml version="1.0" encoding="UTF-8"?>\n<package version="2.0">'
               '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Long</dc:title>'
               '<dc:language>en</dc:language></metadata><manifest>' + items +
               '</manifest><spine>' + refs + '</spine></package>\n')
    with zipfile.ZipFile(out, 'w') as book:
        book.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        book.writestr('META-INF/container.xml', CONTAINER, zipfile.ZIP_DEFLATED)
        book.writestr('book.opf', package, zipfile.ZIP_DEFLATED)
        for i in range(chapters):
            book.writestr('c%d.xhtml' % i, chapter, zipfile.ZIP_DEFLATED)


if __name__ == '__main__':
    main()
