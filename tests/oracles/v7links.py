#!/usr/bin/env python3
"""Checks the links and media references of a version-7 text stream.

Usage: v7links.py [-cover PAGE IMAGE] OUT LINES

OUT is the text stream `bookdump v7build` wrote and patched, LINES what it
printed (tab-separated: "file N PATH START END RESULT ERROR" per source
file, then the events, among them "link POS FILE#NAME" and
"media POS KIND PATH ITEM").
With -cover, PAGE is the cover page the build dropped for IMAGE.

From the sources alone (html.parser), every href of an a, reference or
metadata element in a body is predicted to
  - stay (external schemes, server pages),
  - be dropped (an empty href),
  - become a media reference ' href="$NNNNN"' (a link to an image without
    "#", or to the dropped cover page), or
  - become ' filepos=NNNNNNNNNN ': ten digits naming the offset, in OUT, of
    the target: the start tag of the element carrying the anchor's id (or
    name) in the target file, or the start of the target file's stretch
    for a link without an anchor.
Every img that is written (not svg or svgz) carries recindex, lorecindex
or hirecindex placeholders patched to five digits, item + 1; so do the
mediarecindex of audio and video and every media href; each "media" line
names the digits at its position. Each "link" line's position is that of
the digits of a filepos in OUT.
Prints "ok LINKS MEDIA" and exits 0, or prints what differs and exits 1.
"""
import html
import os
import posixpath
import re
import sys
from html.parser import HTMLParser
from urllib.parse import unquote_plus

EXTERNAL = ('http:', 'https:', 'ftp:', 'gopher:', 'oeb:', 'news:', 'mailto:')
IMAGE_SUFFIXES = {'jpg', 'jpeg', 'gif', 'png', 'bmp'}
LINK_ELEMENTS = {'a', 'reference', 'metadata'}
START_TAG = re.compile(rb'<([A-Za-z][^\s/>]*)((?:[^>"\']|"[^"]*"|\'[^\']*\')*)>')
ATTRIBUTE = re.compile(rb'([^\s=/]+)\s*=\s*("([^"]*)"|\'([^\']*)\'|([^\s>]+))')


def suffix(path):
    name = path.rsplit('/', 1)[-1]
    return name.rsplit('.', 1)[1].lower() if '.' in name else ''


class Source(HTMLParser):
    """The body's link elements and images, and the elements by id."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.links = []      # (tag, attrs) of link elements with an href
        self.images = []     # attrs of img elements
        self.ids = {}        # id or a's name -> tag
        self.global_ids = {}  # the same for elements with global="yes"
        self.link_tags = 0   # every link element in the body

    def handle_starttag(self, tag, attrs):
        self.element(tag, dict(attrs))

    def handle_startendtag(self, tag, attrs):
        self.element(tag, dict(attrs))

    def element(self, tag, attrs):
        if tag == 'body':
            self.in_body = True
            return
        if not self.in_body:
            return
        for key in ('id', 'name') if tag == 'a' else ('id',):
            if attrs.get(key) and attrs[key] not in self.ids:
                self.ids[attrs[key]] = tag
            if attrs.get(key) and (attrs.get('global') or '').lower() == 'yes':
                self.global_ids.setdefault(attrs[key], tag)
        if tag in LINK_ELEMENTS:
            self.link_tags += 1
            self.links.append((tag, attrs))
        if tag == 'img':
            self.images.append(attrs)


def predict(path, tag, attrs, cover_page):
    """The fate of a link element's href: (kind, detail)."""
    if 'href' not in attrs:
        return ('none', None)
    value = attrs['href'] or ''
    if value.lower().startswith(EXTERNAL):
        return ('keep', value)
    if suffix(value.split('?', 1)[0]) == 'asp':
        return ('keep', value)
    if value == '':
        return ('drop', None)
    if '#' not in value and suffix(value.split('?', 1)[0]) in IMAGE_SUFFIXES:
        return ('media', None)
    target, _, anchor = value.partition('#')
    if (attrs.get('global') or '').lower() == 'yes':
        return ('filepos', ('', anchor))
    if not target.startswith('/'):
        target = unquote_plus(target)
        target = posixpath.normpath(posixpath.join(posixpath.dirname(path), target)) \
            if target else path
    if cover_page and target == cover_page:
        return ('media', None)
    return ('filepos', (target, anchor))


def attributes(raw):
    out = {}
    for m in ATTRIBUTE.finditer(raw):
        value = m.group(3) if m.group(3) is not None else \
            m.group(4) if m.group(4) is not None else m.group(5)
        out.setdefault(m.group(1).decode('latin-1').lower(), value.decode('utf-8', 'replace'))
    return out


def main(argv):
    cover_page = None
    if len(argv) > 1 and argv[1] == '-cover':
        cover_page = os.path.normpath(os.path.abspath(argv[2]))
        argv = argv[:1] + argv[4:]
    if len(argv) != 3:
        print(__doc__)
        return 2
    out = open(argv[1], 'rb').read()
    files, links, media = [], [], []
    for line in open(argv[2], encoding='utf-8', errors='replace'):
        parts = line.rstrip('\n').split('\t')
        if parts[0] == 'file' and len(parts) >= 5:
            files.append((os.path.normpath(os.path.abspath(parts[2])), int(parts[3]),
                          int(parts[4])))
        elif parts[0] == 'link':
            links.append(int(parts[1]))
        elif parts[0] == 'media':
            media.append((int(parts[1]), parts[2], int(parts[-1])))
    problems = []
    sources = {}
    for path, _, _ in files:
        parser = Source()
        parser.feed(open(path, encoding='utf-8', errors='replace').read())
        sources[path] = parser
    stretch = {path: (start, end) for path, start, end in files}

    link_count = 0
    digit_positions = set()
    for path, start, end in files:
        source = sources[path]
        written = [(m.start(), m.group(1).decode('latin-1').lower(), m.group(2))
                   for m in START_TAG.finditer(out, start, end)]
        tags = [w for w in written if w[1] in LINK_ELEMENTS]
        if len(tags) != source.link_tags:
            problems.append('%s: %d link elements written, %d in the source' %
                            (path, len(tags), source.link_tags))
            continue
        for (offset, tag, raw), (_, attrs) in zip(tags, source.links):
            kind, detail = predict(path, tag, attrs, cover_page)
            got = attributes(raw)
            where = '%s@%d <%s href=%r>' % (os.path.basename(path), offset, tag,
                                            attrs.get('href'))
            filepos = re.search(rb' filepos=(\w{10}) ', raw)
            if kind == 'keep':
                if html.unescape(got.get('href', '')) != detail or filepos:
                    problems.append('%s: expected to stay, got %r' % (where, raw))
            elif kind == 'drop':
                if 'href' in got or filepos:
                    problems.append('%s: expected no href, got %r' % (where, raw))
            elif kind == 'media':
                m = re.search(rb' href="\$(\d{5})"', raw)
                if not m or int(m.group(1)) == 0:
                    problems.append('%s: expected a media href, got %r' % (where, raw))
            elif kind == 'filepos':
                link_count += 1
                if filepos and not filepos.group(1).isdigit() and \
                        not target_exists(detail, sources):
                    link_count -= 1  # unresolved, as it must be
                    continue
                if not filepos or not filepos.group(1).isdigit():
                    problems.append('%s: expected filepos digits, got %r' % (where, raw))
                    continue
                digit_positions.add(offset + 1 + len(tag) + filepos.start(1))
                problems.extend(check_target(where, int(filepos.group(1)), detail, out,
                                             sources, stretch))
    for position in links:
        if position not in digit_positions:
            problems.append('link line at %d names no filepos digits' % position)

    placeholders = re.findall(rb'(?:recindex|mediarecindex)="([^"]*)"|href="\$([^"]*)"', out)
    for value in placeholders:
        digits = value[0] or value[1]
        if not re.fullmatch(rb'\d{5}', digits) or int(digits) == 0:
            problems.append('placeholder not patched: %r' % digits)
    for position, _, item in media:
        digits = out[position:position + 5]
        if digits != b'%05d' % (item + 1):
            problems.append('media at %d holds %r, not item %d + 1' % (position, digits, item))
    for path, start, end in files:
        expected = sum(1 for attrs in sources[path].images
                       if suffix(attrs.get('src') or '') not in ('svg', 'svgz'))
        written = len(re.findall(rb'<img\b', out[start:end]))
        if written != expected:
            problems.append('%s: %d img written, %d expected' % (path, written, expected))
    if problems:
        print('\n'.join(problems))
        return 1
    print('ok %d %d' % (link_count, len(media)))
    return 0


def target_exists(detail, sources):
    target, anchor = detail
    if target == '':
        return any(anchor in s.global_ids for s in sources.values())
    return target in sources and (not anchor or anchor in sources[target].ids)


def check_target(where, position, detail, out, sources, stretch):
    target, anchor = detail
    if target == '':
        hits = [path for path, s in sources.items() if anchor in s.global_ids]
        if not hits:
            return []
        target = hits[0]
        tag = sources[target].global_ids[anchor]
        start, end = stretch[target]
        if not start <= position < end or \
                not re.match(rb'<' + re.escape(tag.encode()) + rb'\b', out[position:], re.I):
            return ['%s: lands at %d on %r, not on <%s' % (where, position,
                                                             out[position:position + 20], tag)]
        return []
    if target not in stretch:
        return ['%s: target %s is not among the files' % (where, target)]
    start, end = stretch[target]
    if not anchor:
        return [] if position == start else \
            ['%s: file link lands at %d, the file starts at %d' % (where, position, start)]
    tag = sources[target].ids.get(anchor)
    if tag is None:
        return []
    if not start <= position < end or \
            not re.match(rb'<' + re.escape(tag.encode()) + rb'\b', out[position:], re.I):
        return ['%s: lands at %d on %r, not on <%s' % (where, position,
                                                         out[position:position + 20], tag)]
    return []


if __name__ == '__main__':
    sys.exit(main(sys.argv))
