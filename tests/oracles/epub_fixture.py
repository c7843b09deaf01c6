#!/usr/bin/env python3
"""Small EPUB 3 books for the converter's tests, written with zipfile.

Usage:
  epub_fixture.py many OUT.epub N      N chapters, each with one unclosed <b>
                                       (a forcefully closed tag), an unknown
                                       tag <frob>, a link to an anchor that
                                       is missing from the next chapter and
                                       its own style sheet with a removed
                                       property (max-width); every tenth
                                       chapter holds Greek words. Chapter K
                                       is cK.xhtml and its sheet sK.css
  epub_fixture.py landmarks OUT.epub   a cover page showing the cover image
                                       (cover.png, the cover-image item), the
                                       navigation document (in the spine) and
                                       two chapters; the landmarks name the
                                       cover page (cover), the nav's table of
                                       contents (toc) and the second chapter
                                       (bodymatter)
  epub_fixture.py names OUT.epub FILE HREF [noflag]
                                       one chapter stored in the archive as
                                       FILE (UTF-8, the name flag set unless
                                       noflag), named HREF in the package and
                                       the navigation document (FILE and HREF
                                       are UTF-8 arguments; HREF may be
                                       percent-encoded)
  epub_fixture.py missing OUT.epub HREF
                                       a chapter, then a spine item HREF that
                                       the archive does not hold
Every book has a navigation document (toc and landmarks) and an NCX.
"""
import struct
import sys
import zipfile
import zlib

CONTAINER = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<container version="1.0" '
             'xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             '<rootfiles><rootfile full-path="OEBPS/content.opf" '
             'media-type="application/oebps-package+xml"/></rootfiles>'
             '</container>\n')


def page(title, body, sheet=None):
    link = ('<link rel="stylesheet" type="text/css" href="%s"/>' % sheet
            if sheet else '')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<html xmlns="http://www.w3.org/1999/xhtml" '
            'xmlns:epub="http://www.idpf.org/2007/ops">'
            '<head><title>%s</title>%s</head><body>%s</body></html>\n'
            % (title, link, body))


def png(width, height):
    """A grey picture, 8-bit greyscale."""
    def chunk(kind, data):
        body = kind + data
        return (struct.pack('>I', len(data)) + body +
                struct.pack('>I', zlib.crc32(body) & 0xffffffff))
    rows = b''.join(b'\0' + bytes([(x * 7 + y) & 0xff for x in range(width)])
                    for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0,
                                       0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def nav(entries, landmarks):
    toc = ''.join('<li><a href="%s">%s</a></li>' % (h, t) for h, t in entries)
    marks = ''.join('<li><a epub:type="%s" href="%s">%s</a></li>' % m
                    for m in landmarks)
    return page('Contents',
                '<nav epub:type="toc" id="toc"><h1>Contents</h1><ol>%s</ol></nav>'
                '<nav epub:type="landmarks"><ol>%s</ol></nav>' % (toc, marks))


def ncx(entries):
    points = ''.join(
        '<navPoint id="p%d" playOrder="%d"><navLabel><text>%s</text>'
        '</navLabel><content src="%s"/></navPoint>' % (i + 1, i + 1, t, h)
        for i, (h, t) in enumerate(entries))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">'
            '<head><meta name="dtb:uid" content="fixture"/></head>'
            '<docTitle><text>Fixture</text></docTitle><navMap>%s</navMap>'
            '</ncx>\n' % points)


def package(title, items, spine):
    manifest = ''.join('<item id="%s" href="%s" media-type="%s"%s/>' % i
                       for i in items)
    refs = ''.join('<itemref idref="%s"/>' % i for i in spine)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" '
            'unique-identifier="id">'
            '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
            '<dc:title>%s</dc:title><dc:language>en</dc:language>'
            '<dc:identifier id="id">fixture-1</dc:identifier>'
            '<meta property="dcterms:modified">2024-01-01T00:00:00Z</meta>'
            '</metadata><manifest>%s</manifest>'
            '<spine toc="ncx">%s</spine></package>\n'
            % (title, manifest, refs))


XHTML = 'application/xhtml+xml'
NAV_ITEM = ('nav', 'nav.xhtml', XHTML, ' properties="nav"')
NCX_ITEM = ('ncx', 'toc.ncx', 'application/x-dtbncx+xml', '')


def write(out, files, utf8_flag=True):
    with zipfile.ZipFile(out, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        z.writestr('META-INF/container.xml', CONTAINER,
                   zipfile.ZIP_DEFLATED)
        for name, text in files:
            # zipfile sets the UTF-8 name flag for names outside ASCII.
            z.writestr('OEBPS/' + name, text.encode('utf-8'),
                       zipfile.ZIP_DEFLATED)
    if not utf8_flag:
        clear_utf8_flags(out)


def clear_utf8_flags(path):
    """Clears bit 11 (names are UTF-8) in every local and central header:
    the names stay UTF-8 bytes, as many archivers store them."""
    data = bytearray(open(path, 'rb').read())
    for signature, flags_at in ((b'PK\x03\x04', 6), (b'PK\x01\x02', 8)):
        at = data.find(signature)
        while at >= 0:
            flags = int.from_bytes(data[at + flags_at:at + flags_at + 2], 'little')
            data[at + flags_at:at + flags_at + 2] = (flags & ~0x800).to_bytes(
                2, 'little')
            at = data.find(signature, at + 4)
    open(path, 'wb').write(bytes(data))


def many(out, n):
    files, items, entries = [], [], []
    for k in range(1, n + 1):
        files.append(('s%d.css' % k,
                      'p { max-width: %dem; margin: 0 }\n' % (k % 7 + 1)))
        files.append(('c%d.xhtml' % k, page(
            'Chapter %d' % k,
            '<h1>Chapter %d</h1><p>Words of chapter %d <b>bold to the end'
            '</p><p>More <frob>odd</frob> words and <a href="c%d.xhtml#nowhere">'
            'a lost link</a>.</p>%s' % (k, k, k % n + 1,
                                       '<p>\u03bb\u03cc\u03b3\u03bf\u03c2</p>'
                                       if k % 10 == 0 else ''),
            's%d.css' % k)))
        items.append(('s%d' % k, 's%d.css' % k, 'text/css', ''))
        items.append(('c%d' % k, 'c%d.xhtml' % k, XHTML, ''))
        entries.append(('c%d.xhtml' % k, 'Chapter %d' % k))
    files += [('nav.xhtml', nav(entries, [])), ('toc.ncx', ncx(entries))]
    items += [NAV_ITEM, NCX_ITEM]
    write(out, files)
    with zipfile.ZipFile(out, 'a') as z:
        z.writestr('OEBPS/content.opf', package(
            'Many files', items, ['c%d' % k for k in range(1, n + 1)]))


def landmarks(out):
    entries = [('nav.xhtml#toc', 'Contents'), ('one.xhtml', 'One'),
               ('two.xhtml', 'Two')]
    files = [('cover.xhtml', page('Cover', '<div><img src="cover.png" '
                                  'alt="cover"/></div>')),
             ('one.xhtml', page('One', '<h1>One</h1><p>First words.</p>')),
             ('two.xhtml', page('Two', '<h1>Two</h1><p>Second words.</p>')),
             ('nav.xhtml', nav(entries, [
                 ('cover', 'cover.xhtml', 'Cover page'),
                 ('toc', 'nav.xhtml#toc', 'Table of contents'),
                 ('bodymatter', 'two.xhtml', 'Start of text')])),
             ('toc.ncx', ncx(entries)),
             ('content.opf', package(
                 'Landmarks', [('cover', 'cover.xhtml', XHTML, ''),
                               ('one', 'one.xhtml', XHTML, ''),
                               ('two', 'two.xhtml', XHTML, ''),
                               ('img', 'cover.png', 'image/png',
                                ' properties="cover-image"'),
                               NAV_ITEM, NCX_ITEM],
                 ['cover', 'nav', 'one', 'two']))]
    write(out, files)
    with zipfile.ZipFile(out, 'a') as z:
        z.writestr('OEBPS/cover.png', png(600, 800))


def names(out, file_name, href, utf8_flag=True):
    entries = [(href, 'Chapter')]
    write(out, [
        (file_name, page('Chapter', '<h1>Chapter</h1><p>Words with a name '
                         'outside ASCII.</p>')),
        ('nav.xhtml', nav(entries, [('bodymatter', href, 'Start')])),
        ('toc.ncx', ncx(entries)),
        ('content.opf', package('Names', [('ch', href, XHTML, ''), NAV_ITEM,
                                          NCX_ITEM], ['ch']))], utf8_flag)


def missing(out, href):
    entries = [('ch.xhtml', 'Chapter')]
    write(out, [
        ('ch.xhtml', page('Chapter', '<p>Words.</p>')),
        ('nav.xhtml', nav(entries, [])), ('toc.ncx', ncx(entries)),
        ('content.opf', package('Missing', [('ch', 'ch.xhtml', XHTML, ''),
                                            ('gone', href, XHTML, ''),
                                            NAV_ITEM, NCX_ITEM],
                                ['ch', 'gone']))])


def main(argv):
    if len(argv) == 4 and argv[1] == 'many':
        many(argv[2], int(argv[3]))
    elif len(argv) == 3 and argv[1] == 'landmarks':
        landmarks(argv[2])
    elif len(argv) in (5, 6) and argv[1] == 'names':
        names(argv[2], argv[3], argv[4], len(argv) == 5 or argv[5] != 'noflag')
    elif len(argv) == 4 and argv[1] == 'missing':
        missing(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
