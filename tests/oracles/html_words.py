#!/usr/bin/env python3
"""The words of an HTML document's body, one per line, as the standard
library's html.parser reads them: character data inside <body>, outside
script and style elements, split at white space. Character references are
decoded. With --shown, elements carrying the hidden attribute (which a
browser does not display) are left out too.
Usage: html_words.py [--shown] FILE"""
import sys
from html.parser import HTMLParser


class Words(HTMLParser):
    def __init__(self, shown=False):
        super().__init__(convert_charrefs=True)
        self.in_body = False
        self.skip = 0
        self.shown = shown
        # The tag of the outermost hidden element and the depth of its
        # name's nesting inside it.
        self.hidden_tag = None
        self.hidden_depth = 0
        self.words = []

    def handle_starttag(self, tag, attrs):
        if self.hidden_tag is not None:
            if tag == self.hidden_tag:
                self.hidden_depth += 1
            return
        if tag == "body":
            self.in_body = True
        elif tag in ("script", "style"):
            self.skip += 1
        elif self.shown and any(name == "hidden" for name, _ in attrs):
            self.hidden_tag = tag
            self.hidden_depth = 1

    def handle_startendtag(self, tag, attrs):
        # A self-closed element holds no text.
        pass

    def handle_endtag(self, tag):
        if self.hidden_tag is not None:
            if tag == self.hidden_tag:
                self.hidden_depth -= 1
                if self.hidden_depth == 0:
                    self.hidden_tag = None
            return
        if tag in ("script", "style") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if self.in_body and not self.skip and self.hidden_tag is None:
            self.words.extend(data.split())


def main():
    args = sys.argv[1:]
    shown = bool(args) and args[0] == "--shown"
    if shown:
        args = args[1:]
    with open(args[0], encoding="utf-8", errors="replace") as f:
        parser = Words(shown)
        parser.feed(f.read())
        parser.close()
    for word in parser.words:
        print(word)


if __name__ == "__main__":
    main()
