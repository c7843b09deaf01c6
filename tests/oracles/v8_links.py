#!/usr/bin/env python3
"""Checks the links of a version-8 text stream against its sources.

Usage: v8_links.py OUT LINES FILE2

OUT is the text stream `bookdump v8cut -links -uncut FILE2` wrote and
patched, LINES what it printed. The stream is put back together as
v8_reassemble.py does; then:
  - every internal href of an a, reference or metadata element in the
    bodies of the source files (the "file" lines) is one "link" line, with
    its target file and anchor name;
  - a link to an id (or name) that exists in its target file carries a
    position URI whose fragment and offset, in the reassembled text, fall
    on the start tag of that id's element, or on the start of the first
    fragment after it; a link to a file (no anchor) on the file's first
    fragment;
  - a link to a missing file or id is "unresolved";
  - with the link and media-id attributes taken out (the cutter moves them
    to the end of their elements), the reassembled text is FILE2 again.
Prints "ok LINKS RESOLVED UNRESOLVED" and exits 0, or prints what differs
and exits 1.
"""
import html
import os
import posixpath
import re
import sys
from collections import Counter
from urllib.parse import unquote_plus

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import v8_reassemble as v8  # noqa: E402

START_TAG = re.compile(rb'<([A-Za-z][^\s/>]*)((?:[^>"\']|"[^"]*"|\'[^\']*\')*)>')
ATTRIBUTE = re.compile(rb'([^\s=/]+)\s*=\s*("([^"]*)"|\'([^\']*)\')')
BODY = re.compile(rb'<body\b.*?(?:</body\s*>|$)', re.I | re.S)
POSITION_URI = re.compile(r'^brevel:pos:fid:([0-9A-V]{4}):off:([0-9A-V]{10})$')
EXTERNAL = ('http:', 'https:', 'ftp:', 'gopher:', 'oeb:', 'news:', 'mailto:')
BLANKED = re.compile(rb'\s(?:href|data-NrvnAudioTag|data-NrvnVideoTag)="[^"]*"', re.I)


def attributes(rest):
    out = {}
    for m in ATTRIBUTE.finditer(rest):
        value = m.group(3) if m.group(3) is not None else m.group(4)
        out.setdefault(m.group(1).decode('utf-8', 'replace').lower(), value)
    return out


def decoded(text, times):
    for _ in range(times):
        text = unquote_plus(text)
    return text


def expected_links(path):
    """(file, name) of each internal href in the body of the source file."""
    with open(path, 'rb') as f:
        source = f.read()
    links = []
    for body in BODY.finditer(source):
        for tag in START_TAG.finditer(body.group(0)):
            if tag.group(1).lower() not in (b'a', b'reference', b'metadata'):
                continue
            attrs = attributes(tag.group(2))
            href = attrs.get('href')
            if not href:
                continue
            value = html.unescape(href.decode('utf-8', 'replace'))
            low = value.lower()
            if low.startswith(EXTERNAL) or low.startswith('brevel:embed:'):
                continue
            if value.split('?', 1)[0].lower().endswith('.asp'):
                continue
            name = value.split('#', 1)[1] if '#' in value.split('?', 1)[0] else ''
            name = decoded(name, 2)
            if attrs.get('global', b'').lower() == b'yes':
                links.append(('', name))
                continue
            part = value.split('#', 1)[0]
            if part.startswith('/'):
                links.append((decoded(part, 2), name))
                continue
            part = decoded(part, 3)
            target = posixpath.normpath(posixpath.join(posixpath.dirname(path), part)) if part \
                else path
            links.append((target, name))
    return links


def read_link_lines(path):
    files, links = [], []
    with open(path, 'rb') as f:
        for raw in f.read().split(b'\n'):
            fields = [x.decode('utf-8', 'replace') for x in raw.split(b'\t')]
            if fields[0] == 'file':
                files.append(fields[2])
            elif fields[0] == 'link':
                target = fields[2]
                file, _, name = target.partition('#')
                links.append({'pos': int(fields[1]), 'file': file, 'name': name, 'uri': fields[3]})
    return files, links


def base32(text):
    return int(text, 32)


def main(argv):
    if len(argv) != 4:
        print(__doc__.split('\n\n')[1])
        return 2
    with open(argv[1], 'rb') as f:
        out = f.read()
    with open(argv[3], 'rb') as f:
        uncut = f.read()
    _, frags, skels, _ = v8.read_lines(argv[2])
    paths, links = read_link_lines(argv[2])
    try:
        text = v8.reassemble(out, frags, skels)
        got = BLANKED.sub(b'', v8.strip_cutter_marks(text))
        want = BLANKED.sub(b'', v8.strip_body_comments(uncut))
        if got != want:
            i = v8.first_difference(got, want)
            raise v8.Failure('differs from FILE2 at byte %d:\n  cut:   %r\n  uncut: %r' %
                             (i, got[max(0, i - 60):i + 60], want[max(0, i - 60):i + 60]))
        # Each file's place in the reassembled text, its ids and fragments.
        inserts = {f['seq']: f['insert'] for f in frags}
        region, at = {}, 0
        for number, skel in enumerate(skels):
            size = skel['length'] + sum(f['length'] for f in frags if f['file'] == number)
            region[paths[number]] = (number, at, at + size)
            at += size
        ids = {}
        for path, (number, start, end) in region.items():
            found = {}
            for tag in START_TAG.finditer(text, start, end):
                attrs = attributes(tag.group(2))
                for key in ('id', 'name'):
                    if key in attrs:
                        name = html.unescape(attrs[key].decode('utf-8', 'replace'))
                        name = name[1:] if name.startswith('#') else name
                        name = decoded(name, 1)  # as anchors are handed over
                        found.setdefault(name.lower(), tag.start())
            ids[path.lower()] = (number, found)
        expected = Counter()
        for path in paths:
            expected.update(expected_links(path))
        printed = Counter((link['file'], link['name']) for link in links)
        if expected != printed:
            raise v8.Failure('hrefs %s, link lines %s' % (sorted((expected - printed).elements()),
                                                         sorted((printed - expected).elements())))
        resolved = 0
        for link in links:
            target = ids.get(link['file'].lower())
            exists = target is not None and (link['name'] == '' or
                                             link['name'].lower() in target[1])
            if not exists:
                if link['uri'] != 'unresolved':
                    raise v8.Failure('link to missing %s#%s got %s' %
                                     (link['file'], link['name'], link['uri']))
                continue
            m = POSITION_URI.match(link['uri'])
            if not m:
                raise v8.Failure('link to %s#%s got %s' % (link['file'], link['name'], link['uri']))
            seq, off = base32(m.group(1)), base32(m.group(2))
            if seq not in inserts:
                raise v8.Failure('link to %s#%s names fragment %d' % (link['file'], link['name'],
                                                                      seq))
            place = inserts[seq] + off
            number = target[0]
            firsts = sorted(f['insert'] for f in frags if f['file'] == number)
            if link['name'] == '':
                ok = bool(firsts) and place == firsts[0]
            else:
                element = target[1][link['name'].lower()]
                after = [i for i in firsts if i >= element]
                ok = place == element or (off == 0 and bool(after) and place == after[0])
            if not ok:
                raise v8.Failure('link to %s#%s lands at %d: %r' %
                                 (link['file'], link['name'], place, text[place:place + 60]))
            resolved += 1
    except v8.Failure as e:
        print('FAIL ' + str(e))
        return 1
    print('ok %d %d %d' % (len(links), resolved, len(links) - resolved))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
