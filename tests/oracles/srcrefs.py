#!/usr/bin/env python3
"""Checks a sources archive the source packer wrote.

Usage: srcrefs.py ARCHIVE [MEDIA...]

Reads the archive with zipfile (every entry must be deflated and its CRC
good), then finds the references of each HTML and CSS entry (html.parser
for the reference attributes and style attributes and elements, a url()
and @import scan for style text) and checks that each relative reference
names an archive entry or one of the MEDIA pseudonyms ("media/5.mp4").
References to web addresses and fragments alone are left aside.
Prints "entry NAME" per entry, "ref ENTRY TARGET" per checked reference,
then "ok ENTRIES REFS" and exits 0, or "FAIL ..." and exits 1.
"""
import html.parser
import posixpath
import re
import sys
import urllib.parse
import zipfile

ATTRIBUTES = {'src', 'href', 'data', 'cite', 'codebase', 'longdesc', 'profile', 'action',
              'usemap', 'poster'}
URL = re.compile(r'url\(\s*([\'"]?)(.*?)\1\s*\)', re.I | re.S)
IMPORT = re.compile(r'@import\s+([\'"])(.*?)\1', re.I)
ESCAPE = re.compile(r'\\([0-9a-fA-F]{1,6})\s?|\\(.)')


def css_unescape(text):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), text)


def css_refs(text):
    refs = [css_unescape(m.group(2)) for m in URL.finditer(text)]
    refs += [css_unescape(m.group(2)) for m in IMPORT.finditer(text)]
    return refs


class Refs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.refs = []
        self.in_style = False

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if name.lower() in ATTRIBUTES:
                self.refs.append(value)
            elif name.lower() == 'style':
                self.refs += css_refs(value)
        self.in_style = tag.lower() == 'style'

    def handle_endtag(self, tag):
        self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.refs += css_refs(data)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    media = set(argv[2:])
    try:
        archive = zipfile.ZipFile(argv[1])
    except Exception as e:
        print('FAIL cannot read: %s' % e)
        return 1
    names = set()
    for info in archive.infolist():
        if info.compress_type != zipfile.ZIP_DEFLATED:
            print('FAIL %s is not deflated' % info.filename)
            return 1
        names.add(info.filename)
        print('entry %s' % info.filename)
    bad = archive.testzip()
    if bad is not None:
        print('FAIL bad CRC in %s' % bad)
        return 1
    count = 0
    for name in sorted(names):
        lower = name.lower()
        text = archive.read(name).decode('utf-8', 'replace')
        if lower.endswith(('.html', '.htm', '.xhtml', '.xht')):
            parser = Refs()
            parser.feed(text)
            refs = parser.refs
        elif lower.endswith('.css'):
            refs = css_refs(text)
        else:
            continue
        for ref in refs:
            target = urllib.parse.unquote(ref.split('#')[0])
            if not target or ':' in target or target.startswith('/'):
                continue
            joined = posixpath.normpath(posixpath.join(posixpath.dirname(name), target))
            if joined not in names and joined not in media:
                print('FAIL %s names %s (%s), which is not in the archive' % (name, ref, joined))
                return 1
            print('ref %s %s' % (name, joined))
            count += 1
    print('ok %d %d' % (len(names), count))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
