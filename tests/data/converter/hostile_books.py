#!/usr/bin/env python3
"""Writes the hostile books: EPUBs and package folders that attack the
converter (deep imports and nesting, FIFOs and files outside the book,
broken archives, zip-slip and duplicate entries, UTF-16 chapters), and a
manifest of what a sound conversion of each must show.

usage: hostile_books.py OUTPUT_FOLDER

The folder gets one sub-folder per case (the book and nothing else) and
manifest.json: a list of cases, each with
  name      the case's folder
  input     the converter's source, relative to the case's folder
  status    the exit codes allowed
  present   texts that must appear in the converter's output
  absent    texts that must not appear in it
  no_open   paths the converter must never open (absolute, or relative to
            OUTPUT_FOLDER)
  outside   a file beside the case folder that must stay as it is
  nesting   the nesting depth, for the cases whose peak memory is compared
Nothing here is committed as a binary: the books are made at test time.
"""
import json
import os
import struct
import sys
import zipfile

CONTAINER = (
    '<?xml version="1.0"?><container version="1.0" '
    'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
    '<rootfile full-path="book.opf" media-type="application/oebps-package+xml"/>'
    '</rootfiles></container>')

XHTML = 'application/xhtml+xml'


def package(items, spine):
    """An OPF 2 package; items are (id, href, media type)."""
    manifest = ''.join('<item id="%s" href="%s" media-type="%s"/>' % item for item in items)
    refs = ''.join('<itemref idref="%s"/>' % idref for idref in spine)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<package version="2.0">'
            '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Hostile</dc:title>'
            '<dc:language>en</dc:language></metadata><manifest>' + manifest +
            '</manifest><spine>' + refs + '</spine></package>\n')


def chapter(body, head=''):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<html xmlns="http://www.w3.org/1999/xhtml"><head><title>C</title>' + head +
            '</head><body>' + body + '</body></html>\n')


def one_chapter_package(href='c1.xhtml'):
    return package([('c1', href, XHTML)], ['c1'])


def write_epub(path, entries, compress=zipfile.ZIP_DEFLATED):
    """entries: (name, bytes or str) in order, after mimetype and container."""
    with zipfile.ZipFile(path, 'w') as book:
        book.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        book.writestr('META-INF/container.xml', CONTAINER, zipfile.ZIP_DEFLATED)
        for name, data in entries:
            book.writestr(name, data, compress)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(data.encode() if isinstance(data, str) else data)


class Cases:
    def __init__(self, top):
        self.top = top
        self.cases = []

    def folder(self, name):
        path = os.path.join(self.top, name)
        os.makedirs(path, exist_ok=True)
        return path

    def add(self, name, source, status, present=(), absent=(), **extra):
        case = {'name': name, 'input': source, 'status': list(status),
                'present': list(present), 'absent': list(absent)}
        case.update(extra)
        self.cases.append(case)


# ---- Deep imports and nesting ----------------------------------------------------------

def import_chain(cases, length=4000):
    """A chain of style sheets, each importing the next."""
    entries = [('book.opf', one_chapter_package()),
               ('c1.xhtml', chapter('<p>Imports.</p>',
                                    '<link rel="stylesheet" type="text/css" href="s0.css"/>'))]
    for i in range(length):
        entries.append(('s%d.css' % i, '@import url("s%d.css");\np { margin: %dpx }\n' % (i + 1, i)))
    write_epub(os.path.join(cases.folder('import_chain'), 'book.epub'), entries)
    cases.add('import_chain', 'book.epub', [0, 1], present=['W14226:'])


NESTINGS = {
    'div': ('<div>', '</div>'),
    'span': ('<p>', '</p>', '<span>x', '</span>'),
    'ul': ('<ul><li>a', '</li></ul>'),
    'bi': ('<b>', None, '<i>', None),
}


def nesting(cases, kind, depth):
    parts = NESTINGS[kind]
    if kind == 'span':
        body = parts[0] + parts[2] * depth + parts[3] * depth + parts[1]
    elif kind == 'bi':
        # Left open: the parser closes them at the body's end.
        body = '<p>' + (parts[0] + 'x' + parts[2] + 'y') * (depth // 2) + '</p>'
    else:
        body = parts[0] * depth + 'deep' + parts[1] * depth
    name = 'nest_%s_%d' % (kind, depth)
    entries = [('book.opf', one_chapter_package()), ('c1.xhtml', chapter(body))]
    write_epub(os.path.join(cases.folder(name), 'book.epub'), entries)
    cases.add(name, 'book.epub', [0, 1], nesting=depth, kind=kind)


# ---- FIFOs and files outside the book ----------------------------------------------

def folder_package(cases, name, href, make, status, present=(), no_open=()):
    """A package folder whose chapter is href; make(folder) adds the odd file."""
    folder = cases.folder(name)
    write_file(os.path.join(folder, 'book.opf'), one_chapter_package(href))
    make(folder)
    cases.add(name, 'book.opf', status, present=present, no_open=list(no_open))


def fifo_cases(cases):
    def inside(folder):
        os.mkfifo(os.path.join(folder, 'c1.xhtml'))

    folder_package(cases, 'fifo_inside', 'c1.xhtml', inside, [2], present=['E21009:'],
                   no_open=['fifo_inside/c1.xhtml'])

    def outside(folder):
        os.mkfifo(os.path.join(folder, '..', 'fifo_outside.fifo'))

    folder_package(cases, 'fifo_outside', '../fifo_outside.fifo', outside, [1, 2],
                   present=['W14211:'], no_open=['fifo_outside.fifo'])
    for name, href in (('outside_passwd', '../../../../../../../../etc/passwd'),
                       # The sanitizers' runtime reads /proc/self/environ itself.
                       ('outside_proc', '/proc/self/limits'),
                       ('outside_zero', '/dev/zero')):
        folder_package(cases, name, href, lambda folder: None, [1, 2], present=['W14211:'],
                       no_open=[href if href.startswith('/') else '/etc/passwd'])

    # The source itself a FIFO, or a device: refused, never opened.
    for name, source in (('fifo_source', 'book.opf'), ('device_source', '/dev/zero')):
        folder = cases.folder(name)
        if not source.startswith('/'):
            os.mkfifo(os.path.join(folder, source))
        cases.add(name, source, [2], present=['E30001:'],
                  no_open=[source if source.startswith('/') else os.path.join(name, source)])

    # A chapter, its style sheet and the package naming files outside the
    # book in every place a book can: refused, never opened.
    name = 'references_outside'
    folder = cases.folder(name)
    outside = '../../../../../../../../etc/passwd'
    write_file(os.path.join(folder, 'book.opf'), package(
        [('c1', 'c1.xhtml', XHTML), ('s1', 's1.css', 'text/css'),
         ('x', outside, 'image/jpeg'), ('f', '/etc/passwd', 'application/x-font-ttf')],
        ['c1']).replace('</metadata>', '<meta name="cover" content="x"/></metadata>'))
    write_file(os.path.join(folder, 'c1.xhtml'), chapter(
        '<p>Out <img src="%s" alt="i"/><a href="%s">a</a><img src="file:///etc/passwd"/></p>'
        '<object data="/etc/passwd"/><audio src="/etc/passwd"/>' % (outside, outside),
        '<link rel="stylesheet" type="text/css" href="s1.css"/>'
        '<link rel="stylesheet" type="text/css" href="%s"/>'
        '<style>@import url("/etc/passwd"); p { background: url(/etc/passwd) }</style>' % outside))
    write_file(os.path.join(folder, 's1.css'),
               '@import url("%s");\n@font-face { font-family: x; src: url("/etc/passwd") }\n'
               'p { background-image: url("%s") }\n' % (outside, outside))
    cases.add(name, 'book.opf', [0, 1], present=['W14211:'], no_open=['/etc/passwd'])

    # An EPUB whose spine names a file outside the unpacked book.
    name = 'epub_outside_passwd'
    write_epub(os.path.join(cases.folder(name), 'book.epub'),
               [('book.opf', one_chapter_package('../../../../../../../../etc/passwd'))])
    cases.add(name, 'book.epub', [1, 2], present=['W14211:'], no_open=['/etc/passwd'])


# ---- Broken archives and spines -------------------------------------------------------

def patch(path, offset, data):
    with open(path, 'r+b') as f:
        f.seek(offset)
        f.write(data)


def find_local_header(raw, name):
    """Offset of the local header of entry name."""
    pos = 0
    while True:
        pos = raw.index(b'PK\x03\x04', pos)
        length = struct.unpack_from('<H', raw, pos + 26)[0]
        if raw[pos + 30:pos + 30 + length] == name:
            return pos
        pos += 4


def broken_archives(cases):
    ok_chapter = chapter('<p>Plain.</p>')
    # The spine names a chapter the archive does not hold.
    name = 'spine_missing'
    write_epub(os.path.join(cases.folder(name), 'book.epub'),
               [('book.opf', one_chapter_package('gone.xhtml'))])
    cases.add(name, 'book.epub', [2], present=['Error('])

    name = 'spine_file_url'
    write_epub(os.path.join(cases.folder(name), 'book.epub'),
               [('book.opf', one_chapter_package('file:///etc/passwd'))])
    cases.add(name, 'book.epub', [2], present=['Error('], no_open=['/etc/passwd'])

    # A stored chapter whose CRC does not match its bytes.
    name = 'bad_crc'
    path = os.path.join(cases.folder(name), 'book.epub')
    write_epub(path, [('book.opf', one_chapter_package()), ('c1.xhtml', ok_chapter)],
               zipfile.ZIP_STORED)
    raw = open(path, 'rb').read()
    header = find_local_header(raw, b'c1.xhtml')
    patch(path, header + 30 + 8 + 60, b'Z')  # a byte of the chapter's text
    cases.add(name, 'book.epub', [2], present=['E21017:'])

    # The central directory gives the chapter a wrong compressed size.
    name = 'bad_sizes'
    path = os.path.join(cases.folder(name), 'book.epub')
    write_epub(path, [('book.opf', one_chapter_package()), ('c1.xhtml', ok_chapter)])
    raw = open(path, 'rb').read()
    central = raw.rindex(b'PK\x01\x02')  # the last entry: c1.xhtml
    patch(path, central + 20, struct.pack('<II', 7, 99999))
    cases.add(name, 'book.epub', [2], present=['E21017:'])

    # A chapter name in code page 437 without the UTF-8 flag: read as such.
    name = 'cp437_names'
    path = os.path.join(cases.folder(name), 'book.epub')
    stand_in = 'QtQ.xhtml'
    write_epub(path, [('book.opf', one_chapter_package('%C3%A9t%C3%A9.xhtml')),
                      (stand_in, ok_chapter)])
    raw = open(path, 'rb').read().replace(stand_in.encode(), '\u00e9t\u00e9.xhtml'.encode('cp437'))
    open(path, 'wb').write(raw)
    cases.add(name, 'book.epub', [0, 1], absent=['Error('])

    # A dangling link as the chapter of a package folder.
    def dangling(folder):
        os.symlink('nowhere/c1.xhtml', os.path.join(folder, 'c1.xhtml'))

    folder_package(cases, 'dangling_link', 'c1.xhtml', dangling, [2], present=['Error('])

    for method, label in ((zipfile.ZIP_BZIP2, 'bzip2'), (zipfile.ZIP_LZMA, 'lzma')):
        name = 'method_' + label
        write_epub(os.path.join(cases.folder(name), 'book.epub'),
                   [('book.opf', one_chapter_package()), ('c1.xhtml', ok_chapter)], method)
        cases.add(name, 'book.epub', [2], present=['Error('], absent=['E19001:'])


# ---- Zip-slip and duplicates -----------------------------------------------------------

def zip_entries(cases):
    name = 'zip_slip'
    path = os.path.join(cases.folder(name), 'book.epub')
    write_epub(path, [('book.opf', one_chapter_package()), ('c1.xhtml', chapter('<p>Slip.</p>')),
                      ('../../zip_slip_escaped.txt', 'escaped'),
                      ('/tmp/zip_slip_absolute.txt', 'absolute')])
    cases.add(name, 'book.epub', [0, 1], present=['W14227:', 'zip_slip_escaped.txt',
                                                  'zip_slip_absolute.txt'],
              outside='zip_slip_escaped.txt')

    name = 'zip_duplicate'
    path = os.path.join(cases.folder(name), 'book.epub')
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter('ignore')
        write_epub(path, [('book.opf', one_chapter_package()),
                          ('c1.xhtml', chapter('<p>First.</p>')),
                          ('c1.xhtml', chapter('<p>Second.</p>'))])
    cases.add(name, 'book.epub', [0, 1], present=['W14228:', 'c1.xhtml'])


# ---- UTF-16 chapters ---------------------------------------------------------------------

def utf16_chapters(cases):
    text = chapter('<p>Sixteen bits \u00e9\u4e2d.</p>').replace('UTF-8', 'UTF-16')
    for name, data in (('utf16_le_bom', b'\xff\xfe' + text.encode('utf-16-le')),
                       ('utf16_be_bom', b'\xfe\xff' + text.encode('utf-16-be')),
                       ('utf16_le_nobom', text.encode('utf-16-le')),
                       ('utf16_be_nobom', text.encode('utf-16-be'))):
        write_epub(os.path.join(cases.folder(name), 'book.epub'),
                   [('book.opf', one_chapter_package()), ('c1.xhtml', data)])
        cases.add(name, 'book.epub', [0, 1], absent=['E19001:', 'Error('])


def main():
    top = sys.argv[1]
    os.makedirs(top, exist_ok=True)
    cases = Cases(top)
    import_chain(cases)
    for kind in NESTINGS:
        for depth in (4000, 16000):
            nesting(cases, kind, depth)
    fifo_cases(cases)
    broken_archives(cases)
    zip_entries(cases)
    utf16_chapters(cases)
    with open(os.path.join(top, 'manifest.json'), 'w') as out:
        json.dump(cases.cases, out, indent=1)


if __name__ == '__main__':
    main()
