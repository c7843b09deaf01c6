#!/usr/bin/env python3
"""Checks the rectangles of page elements against headless Chromium: each
word record (type 0) of `bookview hooks-elements` is mapped from its byte
range to the characters of the text nodes it covers, through the byte
locations and byte maps `bookview web-dom` lists; chromium_page.py chars
gives the union of those characters' client rectangles. A horizontal
record's (writing mode 0) x and width must lie within TOLERANCE pixels of
the union's, and its y range inside the union's (the true ascent trims the
top) within the same tolerance. A vertical-rl record (writing mode 1) is
the same turned: its y and height along the column, its x range across
it. On a page with vertical-rl records every x is mirrored from the page's
right edge (x = W - right edge) and is turned back first.

Records whose byte range overlaps a neighbour's are left out (touching
ranges at a line start are widened to their union), and so are records
below MAXY.

Usage: element_rects.py [-maxy Y] [-min-share S] FILE W H ELEMENTS DOM [FILE W H ELEMENTS DOM ...]
  Prints "checked N agreed M" and the first disagreements. Exit 0 when
  at least the share S (default 1) of the records of every page agree,
  1 otherwise (or when Chromium fails).
"""
import os
import subprocess
import sys

TOLERANCE = 2
HERE = os.path.dirname(os.path.abspath(__file__))


def text_nodes(dom_listing):
    """(index, first byte, last byte, [(location, length)]) per text node."""
    nodes = []
    with open(dom_listing, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) < 6 or fields[2] != '#text':
                continue
            entries = []
            if fields[5] != '-':
                for pair in fields[5].split(','):
                    loc, length = pair.split(':')
                    entries.append((int(loc), int(length)))
            nodes.append((int(fields[0]), int(fields[3]), int(fields[4]), entries))
    return nodes


def unit_of(byte, start, entries):
    """The unit of the node's data whose source holds byte."""
    extra = 0
    for loc, length in entries:
        if loc > byte:
            break
        if byte < loc + length:
            return loc - start - extra
        extra += length - 1
    return byte - start - extra


def records(listing):
    out = []
    with open(listing, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) >= 13 and fields[0] == '0' and fields[7] in ('0', '1'):
                out.append(tuple(int(x) for x in fields[1:7]) + (fields[9], fields[7] == '1'))
    return out


def main():
    args = sys.argv[1:]
    maxy, share = 1e9, 1.0
    while args and args[0] in ('-maxy', '-min-share') and len(args) > 1:
        if args[0] == '-maxy':
            maxy = float(args[1])
        else:
            share = float(args[1])
        args = args[2:]
    if not args or len(args) % 5:
        sys.exit(__doc__.strip().split('\n\n')[-1])
    pages = [args[i:i + 5] for i in range(0, len(args), 5)]
    queries, owners, per_page = [], [], []
    for number, (path, width, height, listing, dom) in enumerate(pages):
        nodes = text_nodes(dom)
        recs = records(listing)
        kept = []
        mirrored = any(rec[7] for rec in recs)
        for i, rec in enumerate(recs):
            x, y, w, h, start, end, text, vertical = rec
            if mirrored:
                x = int(width) - x - w
                rec = (x, y, w, h, start, end, text, vertical)
            if y > maxy:
                continue
            if any(0 <= k < len(recs) and recs[k][4] <= end and start <= recs[k][5]
                   for k in (i - 1, i + 1)):
                continue
            kept.append(rec)
            for index, first, last, entries in nodes:
                if last < start or first > end:
                    continue
                a = unit_of(max(start, first), first, entries)
                b = unit_of(min(end, last), first, entries) + 1
                queries.append('%d %d %d %d' % (number, index, a, b))
                owners.append((number, len(kept) - 1))
        per_page.append(kept)
    command = [sys.executable, os.path.join(HERE, 'chromium_page.py'), 'chars']
    for path, width, height, _, _ in pages:
        command += [path, width, height]
    done = subprocess.run(command, input='\n'.join(queries) + '\n', stdout=subprocess.PIPE,
                          universal_newlines=True)
    if done.returncode != 0:
        sys.exit('element_rects.py: the Chromium oracle failed')
    unions = {}
    lines = [l for l in done.stdout.split('\n') if l.startswith('chars\t')]
    if len(lines) != len(queries):
        sys.exit('element_rects.py: %d answers for %d ranges' % (len(lines), len(queries)))
    for owner, line in zip(owners, lines):
        fields = line.split('\t')
        if len(fields) != 9 or float(fields[7]) <= 0:
            continue
        l, t, w, h = (float(v) for v in fields[5:9])
        box = unions.get(owner)
        unions[owner] = (l, t, l + w, t + h) if not box else (
            min(box[0], l), min(box[1], t), max(box[2], l + w), max(box[3], t + h))
    ok = True
    total = agreed = 0
    shown = []
    for number, kept in enumerate(per_page):
        good = 0
        for k, (x, y, w, h, start, end, text, vertical) in enumerate(kept):
            box = unions.get((number, k))
            if not box:
                continue
            total += 1
            l, t, r, b = box
            if vertical:
                along = abs(y - t) <= TOLERANCE and abs(h - (b - t)) <= TOLERANCE
                across = x >= l - TOLERANCE and x + w <= r + TOLERANCE
            else:
                along = abs(x - l) <= TOLERANCE and abs(w - (r - l)) <= TOLERANCE
                across = y >= t - TOLERANCE and y + h <= b + TOLERANCE
            if along and across:
                good += 1
                continue
            if len(shown) < 30:
                shown.append('%s: %r at %d,%d %dx%d, Chromium %.1f,%.1f %.1fx%.1f'
                             % (pages[number][0], text, x, y, w, h, l, t, r - l, b - t))
        agreed += good
        measured = sum(1 for k in range(len(kept)) if (number, k) in unions)
        if measured == 0 or good < share * measured:
            ok = False
    print('checked %d agreed %d' % (total, agreed))
    for line in shown:
        print(line)
    sys.exit(0 if ok else 1)


if __name__ == '__main__':
    main()
