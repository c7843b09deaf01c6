#!/usr/bin/env python3
"""Independent TOC builder for the make's TOC step, over Python's html.parser.

Usage: toc_levels.py TAG1,TAG2,... FOLDER FILE...

Level n matches elements named TAGn. Every element is tried against the
levels 1, 2, ... up to one below the current depth plus one; a match opens
an entry at its level (closing deeper ones). The entry's anchor is the
element's id, or "qlv_toc_" and a per-file counter in upper-case hex when
the id is empty or begins with "qlv_toc_". Prints the TOC file the step
writes.
"""
import sys
import urllib.parse
from html.parser import HTMLParser


class Collect(HTMLParser):
    """Elements in document order with their ids and text contents."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []  # [tag, id, text]
        self.open = []

    def handle_starttag(self, tag, attrs):
        element = [tag, dict(attrs).get("id") or "", ""]
        self.elements.append(element)
        self.open.append(element)

    def handle_startendtag(self, tag, attrs):
        self.elements.append([tag, dict(attrs).get("id") or "", ""])

    def handle_endtag(self, tag):
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i][0] == tag:
                del self.open[i:]
                break

    def handle_data(self, data):
        for element in self.open:
            element[2] += data


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def entries(levels, folder, href):
    parser = Collect()
    with open(folder + "/" + href, encoding="utf-8") as f:
        parser.feed(f.read())
    root = {"children": []}
    path = [root]  # path[d] is the open entry at depth d
    depth = 0
    counter = 0
    base = urllib.parse.quote(href, safe="-._/")
    for tag, ident, text in parser.elements:
        level = 0
        for n in range(1, len(levels) + 1):
            if n > depth + 1:
                break
            if levels[n - 1] == tag.lower():
                level = n
                break
        if level == 0:
            continue
        anchor = ident
        if anchor == "" or anchor.lower().startswith("qlv_toc_"):
            anchor = "qlv_toc_%X" % counter
            counter += 1
        depth = level
        entry = {"href": base + "#" + anchor, "title": text, "children": []}
        path[level - 1]["children"].append(entry)
        del path[level:]
        path.append(entry)
    return root["children"]


def write(items):
    out = ""
    for item in items:
        out += '<item href="%s" title="%s">%s</item>' % (
            escape(item["href"]), escape(item["title"]), write(item["children"]))
    return out


def main():
    levels = [t.lower() for t in sys.argv[1].split(",")]
    folder = sys.argv[2]
    body = "".join(write(entries(levels, folder, href)) for href in sys.argv[3:])
    sys.stdout.write('<?xml version="1.0" encoding="utf-8"?>\n<toc>\n' + body + "\n</toc>\n")


if __name__ == "__main__":
    main()
