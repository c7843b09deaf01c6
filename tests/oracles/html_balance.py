#!/usr/bin/env python3
"""Checks that cleaned HTML documents are balanced.

Usage: html_balance.py FILE...

Each file is read with the standard library's HTML parser: every end tag
must close the innermost open element, self-closed tags open nothing, the
document must hold exactly one </html>, nothing may follow it but blanks,
and no element may be left open. One line per faulty file names it and the
first fault; the exit code is 1 when any file is faulty.
"""
import sys
from html.parser import HTMLParser


class Checker(HTMLParser):
    # The cleaner reads the content of style and script elements as markup;
    # so does the check.
    CDATA_CONTENT_ELEMENTS = ()
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.open = []
        self.html_ends = 0
        self.after_end = False
        self.fault = None

    def fail(self, why):
        if self.fault is None:
            self.fault = why

    def handle_starttag(self, tag, attrs):
        if self.html_ends:
            self.fail('<%s> after </html>' % tag)
        self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        if self.html_ends:
            self.fail('<%s/> after </html>' % tag)

    def handle_endtag(self, tag):
        if self.html_ends:
            self.fail('</%s> after </html>' % tag)
        if not self.open:
            self.fail('</%s> with nothing open' % tag)
            return
        if self.open[-1] != tag:
            self.fail('</%s> closes <%s>' % (tag, self.open[-1]))
        self.open.pop()
        if tag == 'html':
            self.html_ends += 1

    def handle_data(self, data):
        if self.html_ends and data.strip():
            self.fail('text after </html>')


def check(path):
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8', errors='replace')
    c = Checker()
    c.feed(text)
    c.close()
    if c.fault is None and c.open:
        c.fault = '<%s> left open' % c.open[-1]
    if c.fault is None and c.html_ends != 1:
        c.fault = '%d </html>' % c.html_ends
    if c.fault is None and not text.rstrip().endswith('</html>'):
        c.fault = 'does not end with </html>'
    return c.fault


def main():
    bad = 0
    for path in sys.argv[1:]:
        fault = check(path)
        if fault:
            bad += 1
            print('%s: %s' % (path, fault))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
