#!/usr/bin/env python3
"""Checks the server's assembly of whole skeletons against an independent
reassembly of a version-8 book.

Usage: v8_skeleton_assembly.py BOOKDUMP BOOK

Decodes BOOK's text stream, skeleton and fragment indexes with v8book.py,
puts every fragment back at its insert position with v8_reassemble.py's
reassembly (which also checks each selector against the skeleton's aid
attributes), and compares the text of each skeleton with what
`BOOKDUMP srvassemble BOOK POSITION 0` prints for the position of the
skeleton's first fragment. Skeletons without fragments are skipped.
Prints "ok SKELETONS" and exits 0, or prints what differs and exits 1.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import v8_reassemble  # noqa: E402
import v8book  # noqa: E402


def expected_texts(data):
    book = v8book.Book(data)
    content = v8book.Content(book)
    skeletons = content.skeletons()
    frags = content.fragments()
    skels, lines = [], []
    ident = 0
    while ident in skeletons and isinstance(skeletons[ident], tuple):
        start, length, count, _ = skeletons[ident]
        skels.append({'label': 'SKEL%010d' % ident, 'start': start, 'length': length,
                      'count': count})
        ident += 1
    firsts = {}
    for seq, f in enumerate(frags):
        if not isinstance(f, tuple):
            raise v8_reassemble.Failure('fragment entry %d does not read' % seq)
        firsts.setdefault(f[2], f[1])
        lines.append({'seq': seq, 'label': b'%010d' % f[1], 'insert': f[1], 'offset': f[3],
                      'length': f[4], 'file': f[2],
                      'selector': (f[5] + b'-' + f[6]).decode('ascii')})
    # One skeleton at a time: its text and fragments are contiguous in the
    # stream, skeletons need not be.
    # Insert positions count the assembled skeletons before, not the bytes
    # the stream holds between them.
    out, assembled = [], 0
    for number, skel in enumerate(skels):
        mine = [dict(f, file=0, seq=i, insert=f['insert'] - assembled)
                for i, f in enumerate(x for x in lines if x["file"] == number)]
        size = skel['length'] + sum(f['length'] for f in mine)
        alone = dict(skel, label='SKEL%010d' % 0, start=0)
        text = v8_reassemble.reassemble(content.text[skel['start']:skel['start'] + size], mine,
                                        [alone])
        out.append((firsts.get(number), text))
        assembled += size
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__.split('\n\n')[1])
        return 2
    with open(argv[2], 'rb') as f:
        data = f.read()
    try:
        texts = expected_texts(data)
    except v8_reassemble.Failure as e:
        print('FAIL oracle: ' + str(e))
        return 1
    checked = 0
    for number, (position, want) in enumerate(texts):
        if position is None:
            continue
        got = subprocess.run([argv[1], 'srvassemble', argv[2], str(position), '0'],
                             stdout=subprocess.PIPE, check=False).stdout
        if got != want:
            i = v8_reassemble.first_difference(got, want)
            print('FAIL skeleton %d differs at byte %d:\n  server: %r\n  oracle: %r' %
                  (number, i, got[max(0, i - 60):i + 60], want[max(0, i - 60):i + 60]))
            return 1
        checked += 1
    print('ok %d' % checked)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
