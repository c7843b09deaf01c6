#!/usr/bin/env python3
"""The text a version-7 stream should show for a source document,
independently of the C++ builder.

Usage:
    v7text.py SOURCE DUMP    compares the body text of SOURCE (an HTML or
                             XHTML file in UTF-8) with the text entities of
                             DUMP (the output of `bookdump v7parse` over the
                             stream the builder wrote); prints "match" and
                             exits 0, or prints both texts and exits 1
    v7text.py SOURCE         prints the expected text of SOURCE

Expected text: every text of the body (html.parser, references decoded)
outside the elements the builder leaves out: script, noscript, canvas,
command, datalist, iframe, style and link, and every element whose inline
style says display:none (with everything inside). Soft hyphens (U+00AD)
are removed; every run of TAB, LF, CR and space becomes one space; the
ends are stripped.

Stream text: the "text", "apart" and "cdata" entities of the dump (escapes
\\\\, \\t, \\n, \\r undone), "space" entities as one space; then the same
collapsing and stripping. The sources must not use pre elements (the
builder rewrites their line ends as markup).
"""
import html.parser
import re
import sys

DROPPED = {"script", "noscript", "canvas", "command", "datalist", "iframe", "style", "link"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr", "pagebreak"}
HIDDEN = re.compile(r"display\s*:\s*none", re.IGNORECASE)
BLANKS = re.compile(r"[ \t\n\r]+")


def local(tag):
    return tag.split(":")[-1].lower()


class BodyText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.done = False
        self.skipping = []  # names of the open elements that are left out
        self.parts = []

    def handle_starttag(self, tag, attrs):
        name = local(tag)
        if name == "body" and not self.done:
            self.in_body = True
            return
        if not self.in_body or name in VOID:
            return
        style = dict(attrs).get("style") or ""
        if self.skipping and name == self.skipping[-1]:
            self.skipping.append(name)
        elif not self.skipping and (name in DROPPED or HIDDEN.search(style)):
            self.skipping.append(name)

    def handle_startendtag(self, tag, attrs):
        pass  # an empty element holds no text

    def handle_endtag(self, tag):
        name = local(tag)
        if name == "body":
            self.in_body = False
            self.done = True
            return
        if self.skipping and name == self.skipping[-1]:
            self.skipping.pop()

    def handle_data(self, data):
        if self.in_body and not self.skipping:
            self.parts.append(data)


def normal(text):
    return BLANKS.sub(" ", text.replace("\u00ad", "")).strip()


def expected_text(path):
    with open(path, encoding="utf-8") as source:
        parser = BodyText()
        parser.feed(source.read())
        parser.close()
    return normal("".join(parser.parts))


def unescape(field):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}.get(field[i + 1], field[i + 1]))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def stream_text(dump_path):
    parts = []
    with open(dump_path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            fields = line.rstrip("\n").split("\t")
            if fields[0] in ("text", "apart", "cdata") and len(fields) >= 3:
                parts.append(unescape(fields[2]))
            elif fields[0] == "space":
                parts.append(" ")
    return normal("".join(parts))


def main(argv):
    if len(argv) == 2:
        print(expected_text(argv[1]))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    want = expected_text(argv[1])
    got = stream_text(argv[2])
    if want == got:
        print("match")
        return 0
    print("expected: " + want)
    print("stream:   " + got)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
