#!/usr/bin/env python3
"""A serialised viewer document made loadable by a browser: every "brevel:"
resource it names (in attributes, style attributes and elements, and in
the style sheets it loads, recursively) is written out of the book by
`bookdump sdkresout` beside the page, and the references point at those
files. Names the book has no resource for (links to positions) stay.

Usage: brevel_page.py BOOKDUMP BOOK DOM OUTDIR [TOP...]
  Writes OUTDIR/page-TOP.html for each TOP (default 0): the document with
  its root moved up by TOP pixels (a negative top margin on the root, whose
  margins never collapse), so that a shot of the page's first screen shows
  the document from TOP on, as a reader page at that logical top does.
  Exit 1 when bookdump fails on the book.
"""
import html
import os
import re
import subprocess
import sys

REFERENCE = re.compile(rb'brevel:[^"\'()\s<>]+')


def extension(name):
    mime = re.search(r'mime=([a-z]+)/([a-z0-9.+-]+)', name)
    if not mime:
        return '.bin'
    sub = mime.group(2)
    return '.' + {'jpg': 'jpg', 'jpeg': 'jpg', 'svg+xml': 'svg', 'css': 'css'}.get(sub, sub)


def fetch(bookdump, book, names, folder, known):
    """Writes the resources of names not fetched yet; returns those written."""
    wanted = [n for n in names if n not in known]
    if not wanted:
        return []
    args = [bookdump, 'sdkresout', book]
    files = {}
    for i, name in enumerate(wanted):
        files[name] = 'res-%d%s' % (len(known) + i, extension(name))
        args += [name, os.path.join(folder, files[name])]
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode > 1:
        sys.exit('brevel_page.py: bookdump failed: ' + done.stderr.decode(errors='replace'))
    written = []
    for line in done.stdout.decode(errors='replace').splitlines():
        fields = line.split('\t')
        if fields[0] == 'resource' and fields[1] in files:
            known[fields[1]] = files[fields[1]]
            written.append(fields[1])
        elif fields[0] == 'missing':
            known[fields[1]] = None
    return written


def rewrite(data, known):
    def swap(match):
        name = html.unescape(match.group(0).decode())
        target = known.get(name)
        return target.encode() if target else match.group(0)
    return REFERENCE.sub(swap, data)


def names_in(data):
    return sorted({html.unescape(m.decode()) for m in REFERENCE.findall(data)})


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    bookdump, book, dom, folder = argv[1:5]
    tops = [int(t) for t in argv[5:]] or [0]
    os.makedirs(folder, exist_ok=True)
    with open(dom, 'rb') as f:
        page = f.read()
    known = {}
    pending = fetch(bookdump, book, names_in(page), folder, known)
    # Style sheets name fonts, images and other sheets in turn.
    while pending:
        found = []
        for name in pending:
            path = os.path.join(folder, known[name])
            if path.endswith('.css'):
                with open(path, 'rb') as f:
                    sheet = f.read()
                found += names_in(sheet)
        pending = fetch(bookdump, book, found, folder, known)
    for name, file in known.items():
        if file and file.endswith('.css'):
            path = os.path.join(folder, file)
            with open(path, 'rb') as f:
                sheet = f.read()
            with open(path, 'wb') as f:
                f.write(rewrite(sheet, known))
    page = rewrite(page, known)
    for top in tops:
        shift = b'<style>html{margin-top:-%dpx !important}</style>' % top
        moved = re.sub(rb'</head>', lambda m: shift + m.group(0), page, count=1)
        with open(os.path.join(folder, 'page-%d.html' % top), 'wb') as f:
            f.write(moved)


if __name__ == '__main__':
    main(sys.argv)
