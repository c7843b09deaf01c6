#!/usr/bin/env python3
"""Checks the fragment loader's documents against an independent
reassembly of a version-8 book.

Usage: v8_loader_assembly.py BOOKVIEW BOOK [-dom DIR]

For every skeleton of BOOK with fragments, the reassembly of
v8book.py's decoding with v8_reassemble.py's placement at the insert
positions, a fragment of white space only standing as the loader's
placeholder, is compared with the text copy that
`BOOKVIEW v8load BOOK load:P all` prints ("text LENGTH MD5"), P being the
skeleton's first fragment. With -dom the loader also fills a viewer's
engine document; its serialisation must equal the engine's own parse of
the reassembled text (`BOOKVIEW web-dom -html`, the text written to DIR),
the placeholder written with its end tag; skeletons whose fragments hold
an HTML element in the self-closing form are not compared there (the cut,
not the loader, makes the trees differ).
Prints "ok SKELETONS" and exits 0, or prints what differs and exits 1.
"""
import hashlib
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import v8_reassemble  # noqa: E402
import v8book  # noqa: E402

# What the loader writes in place of a fragment of white space only.
PLACEHOLDER = (b"<span rel='tavo8-all-white-space-range-placeholder' "
               b"style='visibility:hidden !important'/>")
WHITE = b'\t\n\x0b\x0c\r '


def expected_texts(data):
    """Per skeleton, its first fragment's position (None without fragments)
    and its text reassembled with every fragment of white space only
    replaced by the placeholder."""
    content = v8book.Content(v8book.Book(data))
    skeletons = content.skeletons()
    frags = content.fragments()
    out, assembled, ident = [], 0, 0
    while ident in skeletons and isinstance(skeletons[ident], tuple):
        start, length, count, _ = skeletons[ident]
        mine = []
        for f in frags:
            if not isinstance(f, tuple):
                raise v8_reassemble.Failure('a fragment entry does not read')
            if f[2] == ident:
                mine.append(f)
        stream = bytearray(content.text[start:start + length])
        lines, shift = [], 0
        for seq, f in enumerate(mine):
            piece = content.text[start + length + f[3]:start + length + f[3] + f[4]]
            if len(piece.strip(WHITE)) == 0:
                piece = PLACEHOLDER
            lines.append({'seq': seq, 'label': b'%010d' % f[1], 'file': 0,
                          'insert': f[1] - assembled + shift, 'offset': len(stream) - length,
                          'length': len(piece), 'selector': (f[5] + b'-' + f[6]).decode('ascii')})
            shift += len(piece) - f[4]
            stream += piece
        alone = {'label': 'SKEL%010d' % 0, 'start': 0, 'length': length, 'count': len(mine)}
        text = v8_reassemble.reassemble(bytes(stream), lines, [alone])
        out.append((mine[0][1] if mine else None, text))
        assembled += length + sum(f[4] for f in mine)
        ident += 1
    return out


# HTML elements that a self-closing tag does not close: parsed inside one
# fragment such an element ends with the fragment, parsed in the whole text
# it runs on, so the two trees differ by the cut and not by the loader.
OPEN_ENDED = re.compile(rb'<(?:div|span|p|a|h[1-6]|section|li|ol|ul|td|tr|table|b|i|em|strong|'
                        rb'script|textarea|title|iframe|aside|nav|header|footer)\b[^>]*/>', re.I)


def engine_oracle_text(text):
    """The reassembled text as the engine would parse it whole: the
    placeholder, a complete fragment of its own, with its end tag."""
    return text.replace(PLACEHOLDER, PLACEHOLDER[:-2] + b'></span>')


def text_line(output):
    for line in output.split(b'\n'):
        if line.startswith(b'text '):
            return line.decode('ascii')
    return None


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != '-dom'):
        print(__doc__.split('\n\n')[1])
        return 2
    bookview, book = argv[1], argv[2]
    dom_dir = argv[4] if len(argv) == 5 else None
    with open(book, 'rb') as f:
        data = f.read()
    try:
        texts = expected_texts(data)
    except v8_reassemble.Failure as e:
        print('FAIL oracle: ' + str(e))
        return 1
    checked, skipped = 0, 0
    for number, (position, want) in enumerate(texts):
        if position is None:
            continue
        command = [bookview, 'v8load']
        if dom_dir:
            dom = os.path.join(dom_dir, 'loaded-%d.html' % number)
            command += ['-dom', dom]
        command += [book, 'load:%d' % position, 'all']
        run = subprocess.run(command, stdout=subprocess.PIPE, check=False)
        expected = 'text %d %s' % (len(want), hashlib.md5(want).hexdigest())
        got = text_line(run.stdout)
        if run.returncode != 0 or got != expected:
            print('FAIL skeleton %d: loader %s, oracle %s' % (number, got, expected))
            return 1
        if dom_dir and OPEN_ENDED.search(want.replace(PLACEHOLDER, b'')):
            skipped += 1
        elif dom_dir:
            whole = os.path.join(dom_dir, 'reassembled-%d.html' % number)
            with open(whole, 'wb') as f:
                f.write(engine_oracle_text(want))
            parsed = subprocess.run([bookview, 'web-dom', '-html', whole],
                                    stdout=subprocess.PIPE, check=False).stdout
            with open(dom, 'rb') as f:
                engine = f.read()
            if engine != parsed:
                i = v8_reassemble.first_difference(engine, parsed)
                print('FAIL skeleton %d: engine document differs at byte %d:\n  loaded: %r\n'
                      '  parsed: %r' % (number, i, engine[max(0, i - 60):i + 60],
                                        parsed[max(0, i - 60):i + 60]))
                return 1
        checked += 1
    print('ok %d' % checked + (' (%d engine documents not compared)' % skipped if skipped else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
