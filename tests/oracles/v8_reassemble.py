#!/usr/bin/env python3
"""Puts a version-8 text stream back together and checks it.

Usage: v8_reassemble.py [-write DIR] OUT LINES FILE2

OUT is the text stream `bookdump v8cut` wrote (per file its skeleton, then
its fragments), LINES what it printed (tab-separated: file, frag, skel,
message, length lines), FILE2 the uncut chain output (`-uncut`).

Checks, from the layout alone:
  - per file, the skeleton entry's start follows the previous file's
    fragments in OUT; its fragments are numbered on from the previous file,
    their offsets run on from 0 without gaps, their count is the entry's;
  - each fragment goes back at its insert position (an assembled
    position): between skeleton bytes, in order, never past the skeleton;
  - the assembled length is the printed "length";
  - each selector names the skeleton element that holds the fragment
    ("P-") or the one that precedes it among its siblings ("S-"), as read
    from the aid attributes of the skeleton's start tags (before an end tag
    that closes elements left open, the element it closes counts as well);
  - with the aid attributes, the NrvnBigTextBlock wrappers, an empty
    body's "\\n" and (in FILE2) the comments inside the body taken out, and
    the image types of embed references (the cutter writes that of the
    converted image) left aside, the assembled text equals FILE2 byte for
    byte.
Prints "ok FILES FRAGMENTS" and exits 0, or prints what differs and exits 1.
With -write, each skeleton's text with its fragments put back (cutter marks
kept) also goes to DIR/assembled-N.html, N counting the skeletons from 0.
"""
import re
import sys

TAG = re.compile(rb'<(/?)([A-Za-z][^\s/>]*)((?:[^>"\']|"[^"]*"|\'[^\']*\')*)>')
AID = re.compile(rb'\said="([0-9A-V]+)"')
WRAPPER = b'<span class="NrvnBigTextBlock">'
BODY_NEWLINE = re.compile(rb'(<body\b(?:[^>"\']|"[^"]*"|\'[^\']*\')*>)\n(</body>)', re.I)
BODY_START = re.compile(rb'<body\b', re.I)
BODY_END = re.compile(rb'</body\s*>', re.I)
EMBED_IMAGE_TYPE = re.compile(rb'(brevel:embed:[0-9A-Va-v]{4})\?mime=image/[A-Za-z0-9.+-]+')
BODY_COMMENT = re.compile(rb'<!--.*?-->|<!(?!\[CDATA\[)[^>]*>|<\?.*?>', re.S)


class Failure(Exception):
    pass


def read_lines(path):
    files, frags, skels, length = [], [], [], None
    with open(path, 'rb') as f:
        for raw in f.read().split(b'\n'):
            fields = raw.split(b'\t')
            kind = fields[0]
            if kind == b'file':
                files.append(int(fields[1]))
            elif kind == b'frag':
                frags.append({'seq': int(fields[1]), 'label': fields[2],
                              'insert': int(fields[2]), 'offset': int(fields[3]),
                              'length': int(fields[4]), 'file': int(fields[5]),
                              'selector': fields[6].decode('ascii')})
            elif kind == b'skel':
                skels.append({'label': fields[1].decode('ascii'), 'start': int(fields[2]),
                              'length': int(fields[3]), 'count': int(fields[4])})
            elif kind == b'length':
                length = int(fields[1])
    return files, frags, skels, length


def lower(name):
    return name.lower()


def selector_of(stack):
    if not stack:
        return "P-//*[@aid='']"
    if stack[-1][2] is None:
        return "P-//*[@aid='%s']" % stack[-1][1].decode('ascii')
    return "S-//*[@aid='%s']" % stack[-1][2].decode('ascii')


def expected_selectors(skeleton, offset):
    """The selectors the skeleton's stack allows at skeleton offset.

    The stack holds the skeleton's elements with an aid, innermost last; an
    end tag closes the innermost element of its name and every element
    inside it. A fragment placed right before an end tag that closes
    elements left open inside its element may also name the element that
    end tag closes (the cutter drops the open ones first)."""
    stack = []  # [name, aid, last_child]
    for m in TAG.finditer(skeleton, 0, offset):
        closing, name, rest = m.group(1), lower(m.group(2)), m.group(3)
        if closing:
            for i in range(len(stack) - 1, -1, -1):
                if stack[i][0] == name:
                    del stack[i:]
                    break
            continue
        aid = AID.search(b' ' + rest)
        if not aid:
            continue
        if stack:
            stack[-1][2] = aid.group(1)
        stack.append([name, aid.group(1), None])
    allowed = [selector_of(stack)]
    following = TAG.match(skeleton, offset)
    if following and following.group(1):
        name = lower(following.group(2))
        for i in range(len(stack) - 1, -1, -1):
            if stack[i][0] == name:
                allowed.append(selector_of(stack[:i + 1]))
                break
    return allowed


def reassemble(out, frags, skels, per_skeleton=None):
    text = bytearray()
    stream_at = 0
    sequence = 0
    for number, skel in enumerate(skels):
        if skel['label'] != 'SKEL%010d' % number:
            raise Failure('skeleton %d has label %s' % (number, skel['label']))
        if skel['start'] != stream_at:
            raise Failure('%s starts at %d, the stream is at %d' %
                          (skel['label'], skel['start'], stream_at))
        skeleton = out[skel['start']:skel['start'] + skel['length']]
        if len(skeleton) != skel['length']:
            raise Failure('%s runs past the end of OUT' % skel['label'])
        mine = [f for f in frags if f['file'] == number]
        if len(mine) != skel['count']:
            raise Failure('%s counts %d fragments, %d were emitted' %
                          (skel['label'], skel['count'], len(mine)))
        fragment_text = skel['start'] + skel['length']
        skel_used = 0
        offset = 0
        skeleton_from = len(text)
        for f in mine:
            if f['seq'] != sequence:
                raise Failure('fragment %d comes where %d was due' % (f['seq'], sequence))
            sequence += 1
            if len(f['label']) != 10:
                raise Failure('fragment %d: label %r' % (f['seq'], f['label']))
            if f['offset'] != offset:
                raise Failure('fragment %d at offset %d, expected %d' %
                              (f['seq'], f['offset'], offset))
            offset += f['length']
            need = f['insert'] - len(text)
            if need < 0 or skel_used + need > len(skeleton):
                raise Failure('fragment %d inserted at %d cannot go back (assembled %d)' %
                              (f['seq'], f['insert'], len(text)))
            text += skeleton[skel_used:skel_used + need]
            skel_used += need
            allowed = expected_selectors(skeleton, skel_used)
            if f['selector'] not in allowed:
                raise Failure('fragment %d: selector %s, the skeleton gives %s' %
                              (f['seq'], f['selector'], ' or '.join(allowed)))
            piece = out[fragment_text + f['offset']:fragment_text + f['offset'] + f['length']]
            if len(piece) != f['length']:
                raise Failure('fragment %d runs past the end of OUT' % f['seq'])
            text += piece
        text += skeleton[skel_used:]
        if per_skeleton is not None:
            per_skeleton.append(bytes(text[skeleton_from:]))
        stream_at = fragment_text + offset
    if stream_at != len(out):
        raise Failure('OUT holds %d bytes, the entries account for %d' % (len(out), stream_at))
    if sequence != len(frags):
        raise Failure('%d fragments belong to no skeleton' % (len(frags) - sequence))
    return bytes(text)


def strip_cutter_marks(text):
    text = AID.sub(b'', text)
    out = bytearray()
    at = 0
    while True:
        start = text.find(WRAPPER, at)
        if start < 0:
            out += text[at:]
            break
        out += text[at:start]
        end = text.find(b'</span>', start)
        if end < 0:
            out += text[start + len(WRAPPER):]
            break
        out += text[start + len(WRAPPER):end]
        at = end + len(b'</span>')
    return BODY_NEWLINE.sub(rb'\1\2', bytes(out))


def strip_body_comments(text):
    out = bytearray()
    at = 0
    while True:
        start = BODY_START.search(text, at)
        if not start:
            out += text[at:]
            break
        open_end = TAG.match(text, start.start())
        body_from = open_end.end() if open_end else start.end()
        out += text[at:body_from]
        end = BODY_END.search(text, body_from)
        body_to = end.start() if end else len(text)
        out += BODY_COMMENT.sub(b'', text[body_from:body_to])
        at = body_to
    return BODY_NEWLINE.sub(rb'\1\2', bytes(out))


def first_difference(a, b):
    n = min(len(a), len(b))
    for i in range(n):
        if a[i] != b[i]:
            return i
    return n


def main(argv):
    write_dir = None
    if len(argv) == 6 and argv[1] == '-write':
        write_dir = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) != 4:
        print(__doc__.split('\n\n')[1])
        return 2
    with open(argv[1], 'rb') as f:
        out = f.read()
    with open(argv[3], 'rb') as f:
        uncut = f.read()
    files, frags, skels, length = read_lines(argv[2])
    try:
        if len(skels) != len(files):
            raise Failure('%d files, %d skeleton entries' % (len(files), len(skels)))
        per_skeleton = []
        text = reassemble(out, frags, skels, per_skeleton)
        if write_dir is not None:
            for number, piece in enumerate(per_skeleton):
                with open('%s/assembled-%d.html' % (write_dir, number), 'wb') as f:
                    f.write(piece)
        if length != len(text):
            raise Failure('assembled %d bytes, length says %s' % (len(text), length))
        got = EMBED_IMAGE_TYPE.sub(rb'\1?mime=image', strip_cutter_marks(text))
        want = EMBED_IMAGE_TYPE.sub(rb'\1?mime=image', strip_body_comments(uncut))
        if got != want:
            i = first_difference(got, want)
            raise Failure('differs from FILE2 at byte %d:\n  cut:   %r\n  uncut: %r' %
                          (i, got[max(0, i - 60):i + 60], want[max(0, i - 60):i + 60]))
    except Failure as e:
        print('FAIL ' + str(e))
        return 1
    print('ok %d %d' % (len(files), len(frags)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
