#!/usr/bin/env python3
"""Matches of a pattern in the searchable text of a markup book, or of a
plain-text file, independently of the C++ searchers.

Usage:
    v7search.py [-word] [-nocase] [-back] CLASSES FILE PATTERN
    v7search.py --batch CLASSES FILE
        reads queries from standard input, one per line: the flags (space
        separated, may be empty), a tab, the pattern; prints each query's
        lines followed by a line "--"

CLASSES is a file of lines "CODE SEPARATOR LOWER IDEOGRAPHIC" (decimal):
the characters that are word separators, lower-case to another character
or stand alone as ideographic; any other character is none of these.
A .txt FILE is plain text; anything else is markup, read with html.parser.

Searchable text of markup, each character with its flow offset (bytes) and
the end of the lexeme it comes from:
  - text: entities decoded (a decoded white-space separator counts as one
    space), runs of white space as one space, control characters dropped;
    a word lexeme is a run of characters other than white space, control
    characters, "&", "<" and ideographic ones (each of these alone);
  - the ">" of a tag whose built-in style breaks the line: one space (tags
    closed by "/>" count as nothing);
  - comments, declarations and processing instructions: nothing.
Matches (str.find, case folded through CLASSES with -nocase): from the
start, each next search from the previous END; -word keeps the matches
preceded by a separator or the start of the search, and followed by a
separator (in plain text also by the end). START is the first character's
offset; END the end of the lexeme holding the last character (markup,
substring), of the lexeme holding the separator that follows (markup,
whole words), or the offset after the last character (plain text).
Prints "START END" per match, or with -back "START" per match from the
end (the last match starting before the previous one's start).
"""
import html
import html.entities
import html.parser
import sys

# Tags whose built-in style row has a break or block kind.
BREAKING = {"h1", "h2", "h3", "h4", "h5", "h6", "p", "br", "hr", "blockquote", "center", "div",
            "ul", "ol", "li", "dl", "dt", "dd", "table", "tr", "td", "th", "qlv:pagebreak",
            "qlv:section", "qlv:frameset"}
WHITE = " \t\n\r"


class Classes:
    def __init__(self, path):
        self.separator, self.lower, self.ideographic = set(), {}, set()
        with open(path) as f:
            for line in f:
                code, sep, lower, ideo = (int(x) for x in line.split())
                if sep:
                    self.separator.add(code)
                if lower != code:
                    self.lower[code] = lower
                if ideo:
                    self.ideographic.add(code)

    def fold(self, ch):
        return chr(self.lower.get(ord(ch), ord(ch)))

    def is_separator(self, ch):
        return ord(ch) in self.separator


def is_control(ch):
    return (ord(ch) < 32 and ch not in WHITE) or ord(ch) == 127


class Text:
    """Characters with their offsets and lexeme ends."""

    def __init__(self):
        self.chars, self.offsets, self.ends = [], [], []

    def add(self, ch, offset, end):
        self.chars.append(ch)
        self.offsets.append(offset)
        self.ends.append(end)


def add_data(text, data, offset, classes):
    """Plain text of a markup data run starting at byte offset."""
    i = 0
    while i < len(data):
        ch = data[i]
        start = offset + len(data[:i].encode("utf-8"))
        if ch in WHITE:
            j = i
            while j < len(data) and data[j] in WHITE:
                j += 1
            text.add(" ", start, offset + len(data[:j].encode("utf-8")))
            i = j
        elif is_control(ch):
            i += 1
        elif ord(ch) in classes.ideographic or ch in "&<":
            text.add(ch, start, start + len(ch.encode("utf-8")))
            i += 1
        else:
            j = i
            while j < len(data) and not (data[j] in WHITE or is_control(data[j]) or
                                         ord(data[j]) in classes.ideographic or data[j] in "&<"):
                j += 1
            end = offset + len(data[:j].encode("utf-8"))
            for k in range(i, j):
                text.add(data[k], offset + len(data[:k].encode("utf-8")), end)
            i = j


class Reader(html.parser.HTMLParser):
    def __init__(self, raw, classes):
        super().__init__(convert_charrefs=False)
        self.raw, self.classes, self.text = raw, classes, Text()
        source = raw.decode("utf-8")
        self.line_starts, at = [0], 0
        for line in source.split("\n")[:-1]:
            at += len((line + "\n").encode("utf-8"))
            self.line_starts.append(at)
        self.lines = source.split("\n")

    def flow_offset(self):
        line, col = self.getpos()
        return self.line_starts[line - 1] + len(self.lines[line - 1][:col].encode("utf-8"))

    def tag_end(self, start):
        return self.raw.index(b">", start) + 1

    def handle_starttag(self, tag, attrs):
        start = self.flow_offset()
        raw = self.get_starttag_text().encode("utf-8")
        if tag in BREAKING and not raw.endswith(b"/>"):
            self.text.add(" ", start, start + len(raw))

    def handle_startendtag(self, tag, attrs):
        pass

    def handle_endtag(self, tag):
        start = self.flow_offset()
        if tag in BREAKING:
            self.text.add(" ", start, self.tag_end(start))

    def handle_data(self, data):
        add_data(self.text, data, self.flow_offset(), self.classes)

    def reference(self, decoded):
        start = self.flow_offset()
        end = start + 1
        while end < len(self.raw) and (chr(self.raw[end]).isalnum() or self.raw[end] in b"#:_"):
            end += 1
        if end < len(self.raw) and self.raw[end:end + 1] == b";":
            end += 1
        if decoded is None:  # unknown: kept as written
            decoded = self.raw[start:end].decode("utf-8")
        if len(decoded) == 1 and self.classes.is_separator(decoded) and ord(decoded) < 256 \
                and decoded in WHITE + "\xa0":
            decoded = " "
        for ch in decoded:
            self.text.add(ch, start, end)

    def handle_entityref(self, name):
        code = html.entities.name2codepoint.get(name)
        self.reference(chr(code) if code else None)

    def handle_charref(self, name):
        self.reference(html.unescape("&#%s;" % name))


def plain_text(raw, classes):
    text = Text()
    source = raw.decode("utf-8")
    at = 0
    for ch in source:
        size = len(ch.encode("utf-8"))
        text.add(ch, at, at + size)
        at += size
    return text


def matches(text, pattern, word, nocase, plain, classes):
    fold = classes.fold if nocase else (lambda c: c)
    chars = "".join(fold(c) for c in text.chars)
    pattern = "".join(fold(c) for c in pattern)
    found, i, searched_from = [], 0, 0
    while True:
        k = chars.find(pattern, i)
        if k < 0:
            return found
        last = k + len(pattern) - 1
        if word:
            before = k == searched_from or classes.is_separator(text.chars[k - 1])
            after_index = last + 1
            if after_index < len(chars):
                after = classes.is_separator(text.chars[after_index])
            else:
                after = plain
            if not (before and after):
                i = k + 1
                continue
            if plain:
                end = text.offsets[last] + len(text.chars[last].encode("utf-8"))
            else:
                end = text.ends[after_index]
        else:
            end = text.offsets[last] + len(text.chars[last].encode("utf-8")) if plain \
                else text.ends[last]
        found.append((text.offsets[k], end))
        # The next search starts at END.
        i = last + 1
        while i < len(chars) and text.offsets[i] < end:
            i += 1
        searched_from = i


def load(classes, path):
    raw = open(path, "rb").read()
    plain = path.endswith(".txt")
    if plain:
        return plain_text(raw, classes), plain
    reader = Reader(raw, classes)
    reader.feed(raw.decode("utf-8"))
    reader.close()
    return reader.text, plain


def answer(text, plain, pattern, flags, classes):
    found = matches(text, pattern, "-word" in flags, "-nocase" in flags, plain, classes)
    if "-back" in flags:
        return "".join("%d\n" % start for start, _ in reversed(found))
    return "".join("%d %d\n" % (start, end) for start, end in found)


def main(argv):
    if len(argv) == 4 and argv[1] == "--batch":
        classes = Classes(argv[2])
        text, plain = load(classes, argv[3])
        for line in sys.stdin.buffer.read().decode("utf-8").split("\n"):
            if not line:
                continue
            flags, pattern = line.split("\t", 1)
            sys.stdout.write(answer(text, plain, pattern, flags.split(), classes) + "--\n")
        return 0
    flags = {"-word": False, "-nocase": False, "-back": False}
    args = [a for a in argv[1:] if a not in flags]
    for a in argv[1:]:
        if a in flags:
            flags[a] = True
    if len(args) != 3:
        sys.stderr.write(__doc__)
        return 2
    classes = Classes(args[0])
    text, plain = load(classes, args[1])
    sys.stdout.write(answer(text, plain, args[2], [f for f in flags if flags[f]], classes))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
