#!/usr/bin/env python3
"""The first words of a book's first chapter, read with html.parser.

Usage: chapter_words.py PACKAGE.opf [COUNT]
       chapter_words.py --markup FILE

Walks the spine of the package (xml.etree) and takes the first content
document whose body holds text; prints its first COUNT words (default 8),
one per line. The text is the document's body with every tag stripped by
Python's html.parser (script, style and canvas contents left out: a
canvas holds fallback text that books do not show; so are elements that
the document's style sheets hide with a simple selector, tag, .class or
tag.class, and "display: none"; character references decoded); a word is
a run of letters and digits. Exit code 1 when
no spine document holds a word.

With --markup, prints every word of FILE (markup in any encoding that
decodes as UTF-8, such as the text `bookdump text` writes), tags stripped
the same way but without looking for a body.
"""
import html.parser
import os
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET


VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
        "source", "track", "wbr"}
SIMPLE = re.compile(r"^([A-Za-z][A-Za-z0-9]*)?(?:\.([\w-]+))?$")


class BodyText(html.parser.HTMLParser):
    def __init__(self, hidden=()):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.skip = 0
        self.parts = []
        self.hidden = hidden
        self.open = []  # (tag, counted in skip) of the open elements

    def is_hidden(self, tag, attrs):
        classes = (dict(attrs).get("class") or "").split()
        return any((not t or t == tag) and (not c or c in classes) for t, c in self.hidden)

    def handle_starttag(self, tag, attrs):
        tag = tag.split(":")[-1].lower()
        if tag == "body":
            self.in_body = True
        if tag in VOID:
            return
        skipped = tag in ("script", "style", "canvas") or self.is_hidden(tag, attrs)
        self.open.append((tag, skipped))
        if skipped:
            self.skip += 1

    def handle_endtag(self, tag):
        tag = tag.split(":")[-1].lower()
        if not any(t == tag for t, _ in self.open):
            return
        while self.open:
            name, skipped = self.open.pop()
            if skipped:
                self.skip -= 1
            if name == tag:
                break

    def handle_data(self, data):
        if self.in_body and not self.skip:
            self.parts.append(data)


def hidden_selectors(css_path, seen):
    """(tag, class) pairs of the simple selectors a style sheet (and what it
    imports) hides with "display: none"; empty parts match anything."""
    css_path = os.path.normpath(css_path)
    if css_path in seen:
        return []
    seen.add(css_path)
    try:
        with open(css_path, encoding="utf-8", errors="replace") as f:
            text = re.sub(r"/\*.*?\*/", " ", f.read(), flags=re.S)
    except OSError:
        return []
    found = []
    for target in re.findall(r"@import\s+(?:url\()?\s*[\"']?([^\"')\s;]+)", text):
        found += hidden_selectors(os.path.join(os.path.dirname(css_path), target), seen)
    for selectors, block in re.findall(r"([^{}@;]+)\{([^{}]*)\}", text):
        if not re.search(r"display\s*:\s*none", block, re.I):
            continue
        for selector in selectors.split(","):
            m = SIMPLE.match(selector.strip())
            if m and (m.group(1) or m.group(2)):
                found.append(((m.group(1) or "").lower(), m.group(2) or ""))
    return found


def sheets_hidden(file, markup):
    seen = set()
    found = []
    for tag in re.findall(r"<link\b[^>]*>", markup, re.I):
        if not re.search(r"rel\s*=\s*[\"']?stylesheet", tag, re.I):
            continue
        href = re.search(r"href\s*=\s*[\"']([^\"']+)", tag, re.I)
        if href:
            target = urllib.parse.unquote(href.group(1).split("#")[0])
            found += hidden_selectors(os.path.join(os.path.dirname(file), target), seen)
    return found


def words_of(text):
    return re.findall(r"\w+", text)


def local(tag):
    return tag.rsplit("}", 1)[-1].lower() if isinstance(tag, str) else ""


def main(path, count):
    root = ET.parse(path).getroot()
    items = {}
    spine = []
    for el in root.iter():
        if local(el.tag) == "item":
            items[el.get("id")] = (el.get("href") or "", (el.get("media-type") or "").lower())
        elif local(el.tag) == "itemref":
            spine.append(el.get("idref"))
    folder = os.path.dirname(path)
    for idref in spine:
        href, media_type = items.get(idref, ("", ""))
        if "html" not in media_type and "xml" not in media_type:
            continue
        file = os.path.join(folder, urllib.parse.unquote(href.split("#")[0]))
        try:
            with open(file, encoding="utf-8", errors="replace") as f:
                markup = f.read()
            parser = BodyText(sheets_hidden(file, markup))
            parser.feed(markup)
        except OSError:
            continue
        words = words_of(" ".join(parser.parts))
        if words:
            for word in words[:count]:
                print(word)
            return 0
    return 1


def markup_words(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        parser = BodyText()
        parser.in_body = True
        parser.feed(f.read())
    for word in words_of(" ".join(parser.parts)):
        print(word)
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "--markup":
        sys.exit(markup_words(sys.argv[2]))
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 8))
