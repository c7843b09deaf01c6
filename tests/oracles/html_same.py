#!/usr/bin/env python3
"""Tells whether two HTML texts hold the same document, as Python's
html.parser reads them.

Usage: html_same.py A B

Each file is read into a list of events: start tags with their attributes
sorted (a self-closing tag is a start tag, as for an HTML parser) and text
(entities decoded, runs of white space collapsed, white-space-only text
left out). End tags, comments, declarations, processing instructions and
the tbody wrappers a DOM adds to tables are left out, and so are the
hidden placeholder spans that stand for white-space-only fragments in a
reader's DOM ("tavo8-all-white-space-range-placeholder"): a serialised DOM
closes elements where the parser closed them, which need not be where the
markup it was parsed from did. Prints "same EVENTS" and exits 0, or the
first difference and exits 1.
"""
import html.parser
import re
import sys

IGNORED = {'tbody'}
PLACEHOLDER = 'tavo8-all-white-space-range-placeholder'


class Events(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.events = []
        self.text = ''

    def flush(self):
        text = re.sub(r'\s+', ' ', self.text).strip()
        if text:
            self.events.append(('text', text))
        self.text = ''

    def handle_starttag(self, tag, attrs):
        self.flush()
        if tag == 'span' and ('rel', PLACEHOLDER) in attrs:
            return
        if tag not in IGNORED:
            self.events.append(('start', tag, tuple(sorted((k, v or '') for k, v in attrs))))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        self.flush()

    def handle_data(self, data):
        self.text += data


def events(path):
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8', 'replace')
    parser = Events()
    parser.feed(text)
    parser.close()
    parser.flush()
    return parser.events


def main(argv):
    if len(argv) != 3:
        print(__doc__.split('\n\n')[1])
        return 2
    a, b = events(argv[1]), events(argv[2])
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            print('differ at event %d:\n  A: %r\n  B: %r\n  before: %r' % (i, x, y, a[max(0, i - 3):i]))
            return 1
    if len(a) != len(b):
        print('A has %d events, B %d; the rest: %r' % (len(a), len(b),
                                                        (a[len(b):] or b[len(a):])[:3]))
        return 1
    print('same %d' % len(a))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
