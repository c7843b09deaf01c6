#!/usr/bin/env python3
"""Checks the byte ranges of page elements against the markup they came
from: for every text record (type 0 or 5) of `bookview hooks-elements`,
and every text element (type 0) of `bookview vistrel-elements` ("element"
lines, whose byte locations count in the book's text: FILE is then the
book's text as `bookdump text` writes it), the source bytes START..END (inclusive) with their tags and comments
taken out and their character references decoded spell the record's text.
White space runs count as one space on both sides (a record of a
collapsed space stands on its source's line end). Records whose range
overlaps a neighbour's are left out: touching ranges at the start of a
line are widened to their union, so each holds a part of it.

Usage: element_bytes.py FILE ELEMENTS [FILE ELEMENTS ...]
  FILE the markup, ELEMENTS what hooks-elements printed for it. Prints
  "checked N" and one line per mismatch; exit 1 on any mismatch.
"""
import html
import re
import sys

TAG = re.compile(r'<!--.*?-->|<[^>]*>', re.S)
SPACE = re.compile(r'\s+')


def unescape_field(text):
    return (text.replace('\\\\', '\x00').replace('\\t', '\t').replace('\\n', '\n')
            .replace('\\r', '\r').replace('\x00', '\\'))


def spelt(source, start, end):
    raw = source[start:end + 1].decode('utf-8', 'replace')
    # A range may start inside a tag the record follows; its partial tag
    # ends at the first '>' before any '<'.
    first = raw.find('>')
    if first >= 0 and '<' not in raw[:first]:
        raw = raw[first + 1:]
    raw = TAG.sub('', raw)
    return html.unescape(raw)


def check(path, listing):
    with open(path, 'rb') as f:
        source = f.read()
    records = []
    with open(listing, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) >= 13 and fields[0] == 'element':
                if fields[1] == '0':
                    records.append((fields[1], int(fields[8]), int(fields[9]),
                                    unescape_field(fields[10])))
            elif len(fields) >= 13 and fields[0] in ('0', '5'):
                records.append((fields[0], int(fields[5]), int(fields[6]),
                                unescape_field(fields[9])))
    bad = []
    for i, (kind, start, end, text) in enumerate(records):
        shared = any(0 <= k < len(records) and records[k][1] <= end and start <= records[k][2]
                     for k in (i - 1, i + 1))
        if shared:
            continue
        want = SPACE.sub(' ', text)
        got = SPACE.sub(' ', spelt(source, start, end))
        if got != want:
            bad.append('%s: %d..%d spells %r, the record holds %r' % (path, start, end, got, want))
    return len(records), bad


def main():
    args = sys.argv[1:]
    if not args or len(args) % 2:
        sys.exit('usage: element_bytes.py FILE ELEMENTS [FILE ELEMENTS ...]')
    total, bad = 0, []
    for i in range(0, len(args), 2):
        n, b = check(args[i], args[i + 1])
        total += n
        bad += b
    print('checked %d' % total)
    for line in bad[:50]:
        print(line)
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
