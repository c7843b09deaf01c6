#!/usr/bin/env python3
"""The words of an HTML document's body, one per line, as the standard
library's html.parser reads them: character data inside <body>, outside
script and style elements, split at white space. Character references are
decoded. Usage: html_words.py FILE"""
import sys
from html.parser import HTMLParser


class Words(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.skip = 0
        self.words = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.in_body = True
        elif tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if self.in_body and not self.skip:
            self.words.extend(data.split())


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        parser = Words()
        parser.feed(f.read())
        parser.close()
    for word in parser.words:
        print(word)


if __name__ == "__main__":
    main()
