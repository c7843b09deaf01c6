#!/usr/bin/env python3
"""Splits a version-8 book's text into words as the content SDK's lexing
word iterator does, independently of the C++ lexers (over v8book.py's
reading of the records).

Usage:
    v8words.py FILE     the lines of `bookdump sdkwords -lex FILE`:
                        word POSITION END 1 TEXT, then result CODE

Rules: markup text from the first opening BODY tag on; a word is a run of
characters other than white space, "&" and "<", continued across inline
tags; white space, block tags (H1-H6, P, BR, HR, BLOCKQUOTE, CENTER, DIV,
UL, OL, LI, DL, DT, DD, TABLE, TR, TD, TH, QLV:PAGEBREAK, QLV:SECTION,
QLV:FRAMESET) and space entities break words; the content of SCRIPT,
REFERENCE, METADATA, GUIDE, MAP, BUTTON, SELECT, TEXTAREA, LABEL, STYLE,
DC:TITLE, VIDEO and AUDIO gives nothing; entities are decoded, soft
hyphens dropped. Positions: a word's first and last byte in the stored
text, turned into book positions through the fragment that holds each;
words that start in skeleton text are left out.
"""

import html.entities
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import v8book  # noqa: E402

BREAKING = {b"H1", b"H2", b"H3", b"H4", b"H5", b"H6", b"P", b"BR", b"HR", b"BLOCKQUOTE",
            b"CENTER", b"DIV", b"UL", b"OL", b"LI", b"DL", b"DT", b"DD", b"TABLE", b"TR",
            b"TD", b"TH", b"QLV:PAGEBREAK", b"QLV:SECTION", b"QLV:FRAMESET"}
SKIPPED = {b"SCRIPT", b"REFERENCE", b"METADATA", b"GUIDE", b"MAP", b"BUTTON", b"SELECT",
           b"TEXTAREA", b"LABEL", b"STYLE", b"DC:TITLE", b"VIDEO", b"AUDIO"}
TOKEN = re.compile(rb"<!--.*?-->|<[!?][^>]*>|</?[A-Za-z_:][^>]*>|<|&#?[A-Za-z0-9]*;?|"
                   rb"[ \t\r\n]+|[^ \t\r\n&<]+", re.S)
NAME = re.compile(rb"</?([A-Za-z_:][A-Za-z0-9_:.-]*)")


def entity(raw):
    """The decoded text of a reference, or None when it stands for nothing."""
    body = raw[1:].rstrip(b";")
    try:
        if body[:1] == b"#":
            n = int(body[2:], 16) if body[1:2] in (b"x", b"X") else int(body[1:])
            if n == 0 or 0xD800 <= n <= 0xDFFF or n > 0x10FFFF:
                return None
            if 128 <= n <= 159:
                return bytes([n]).decode("cp1252", "replace")
            return chr(n)
        name = body.decode("ascii")
        return html.entities.html5.get(name + ";") if raw.endswith(b";") else \
            html.entities.html5.get(name)
    except (ValueError, UnicodeDecodeError):
        return None


def lex_words(text, start):
    """[(first byte, last byte, UTF-8 text)] of the text from start on."""
    words = []
    word = None  # [start, end, bytes, in_run]
    skipped, depth = None, 0

    def close(at):
        nonlocal word
        if word is not None:
            if word[3]:
                word[1] = at - 1
            words.append(word)
        word = None

    for m in TOKEN.finditer(text, start):
        tok, at = m.group(0), m.start()
        if tok[:1] == b"<" and len(tok) > 1:
            if word is not None and word[3]:
                word[1] = at - 1
                word[3] = False
            name = NAME.match(tok)
            if not name:
                continue
            tag = name.group(1).upper()
            closing = tok[1:2] == b"/"
            if tag in SKIPPED and not tok.endswith(b"/>"):
                if tag == skipped:
                    if not closing:
                        depth += 1
                    elif depth > 0:
                        depth -= 1
                    else:
                        skipped = None
                elif skipped is None and not closing:
                    skipped, depth = tag, 0
            if tag in BREAKING and skipped is None:
                close(at)
            continue
        if skipped is not None:
            continue
        if tok[:1] in (b" ", b"\t", b"\r", b"\n"):
            close(at)
            continue
        piece = tok
        if tok[:1] == b"&" and len(tok) > 1:
            value = entity(tok)
            if value is None or value == "" or value == "\u00ad":
                if word is not None and word[3]:
                    word[1] = at - 1
                    word[3] = False
                continue
            if value[0] in (" ", "\u00a0"):
                close(at)
                continue
            piece = value.encode("utf-8")
        if word is None:
            word = [at, at, b"", True]
        word[2] += piece
        word[1] = at + len(tok) - 1
        word[3] = True
    close(len(text))
    return words


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        book = v8book.Book(data)
        content = v8book.Content(book)
    except v8book.Fail as fail:
        sys.stdout.write("result\t%d\n" % fail.code)
        return 0
    skeletons = content.skeletons()
    spans = []  # (binary start, binary end, book position)
    for f in content.fragments():
        if not isinstance(f, tuple) or not isinstance(skeletons.get(f[2]), tuple):
            continue
        s = skeletons[f[2]]
        b = s[0] + s[1] + f[3]
        spans.append((b, b + f[4], f[1]))
    body = re.search(rb"<body[\s>]", content.text, re.I)

    def book_position(p):
        for b, e, q in spans:
            if b <= p < e:
                return q + (p - b)
        return None

    for first, last, text, _ in lex_words(content.text, body.start() if body else 0):
        text = text.replace("\u00ad".encode("utf-8"), b"")
        start, end = book_position(first), book_position(last)
        if start is None or end is None or not text:
            continue
        out.append(b"word\t%d\t%d\t1\t%s" % (start, end, v8book.field(text)))
    out.append(b"result\t%d" % (0 if out else 42))
    sys.stdout.buffer.write(b"".join(line + b"\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
