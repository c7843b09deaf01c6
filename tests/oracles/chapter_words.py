#!/usr/bin/env python3
"""The first words of a book's first chapter, read with html.parser.

Usage: chapter_words.py PACKAGE.opf [COUNT]
       chapter_words.py --markup FILE

Walks the spine of the package (xml.etree) and takes the first content
document whose body holds text; prints its first COUNT words (default 8),
one per line. The text is the document's body with every tag stripped by
Python's html.parser (script, style and canvas contents left out: a
canvas holds fallback text that books do not show; character
references decoded); a word is a run of letters and digits. Exit code 1 when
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


class BodyText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.skip = 0
        self.parts = []

    def handle_starttag(self, tag, attrs):
        tag = tag.split(":")[-1].lower()
        if tag == "body":
            self.in_body = True
        elif tag in ("script", "style", "canvas"):
            self.skip += 1

    def handle_endtag(self, tag):
        tag = tag.split(":")[-1].lower()
        if tag in ("script", "style", "canvas") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if self.in_body and not self.skip:
            self.parts.append(data)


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
                parser = BodyText()
                parser.feed(f.read())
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
