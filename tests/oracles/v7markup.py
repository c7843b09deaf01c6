#!/usr/bin/env python3
"""Events of well-formed book markup, independently of the C++ parser.

Usage:
    v7markup.py FILE      reads the markup with html.parser and prints its
                          events
    v7markup.py --dump    reads `bookdump v7parse` output on standard input
                          and prints the same events

Events, one per line (CODE: the tag or attribute number, names by code
below, matched without regard to case):
    start CODE
    attr CODE VALUE       (known attribute names only, in order)
    end CODE
    text TEXT             the text between two tags, references decoded,
                          every run of TAB, LF, CR and space as one space;
                          runs that are empty are left out
An element closed by "/>", and an element that never has an end tag (br,
img, ...), gives start then end. Declarations, comments and processing
instructions give nothing. The markup must use known tags only and close
every element it opens, in order: the C++ parser repairs other markup.
"""
import html.parser
import re
import sys

NAMES = [
    "html", "body", "meta", "link", "title", "head", "h1", "h2", "h3", "h4", "h5", "h6", "big",
    "small", "u", "i", "bold", "b", "strong", "s", "strike", "code", "samp", "kbd", "q", "cite",
    "var", "em", "dfn", "tt", "p", "br", "hr", "blockquote", "center", "div", "span", "ul", "ol",
    "li", "dl", "dt", "dd", "table", "tr", "td", "th", "a", "script", "img", "align", "color",
    "bgcolor", "width", "height", "src", "class", "recindex", "filepos", "inline", "border",
    "cellspacing", "cellpadding", "reference", "metadata", "type", "guide", "loghost", "url",
    "encoding", "prefix", "logas", "thead", "tfoot", "tbody", "map", "area", "sub", "sup",
    "clean", "form", "input", "button", "select", "optgroup", "option", "textarea", "label",
    "colspan", "rowspan", "valign", "id", "background", "lang", "shape", "coords", "href", "name",
    "summary", "action", "method", "enctype", "for", "accesskey", "value", "checked", "disabled",
    "readonly", "size", "maxlength", "alt", "usemap", "tabindex", "multiple", "style", "media",
    "onclick", "dc:title", "dc:language", "qlv:ignore", "qlv:pagebreak", "qlv:section",
    "qlv:page_role", "topmargin", "leftmargin", "rightmargin", "bottommargin", "hspace", "vspace",
    "lorecindex", "hirecindex", "font", "face", "qlv:nu", "descent", "bordercolor",
    "qlv:frameset", "onchange", "selected", "qlv:tts", "phon", "endfilepos", "qlv:demoend",
    "onsubmit", "onreset", "qlv:auto-submit", "onload", "qlv:persistent", "input_restrict", "rss",
    "channel", "description", "language", "copyright", "managingeditor", "webmaster", "pubdate",
    "lastbuilddate", "category", "generator", "docs", "cloud", "ttl", "image", "textinput",
    "skiphours", "skipdays", "item", "author", "comments", "enclosure", "guid", "source", "feed",
    "entry", "items", "updated", "subtitle", "rights", "published", "contributor", "content",
    "logo", "icon", "rdf:rdf", "rdf:seq", "rdf:li", "dc:publisher", "dc:creator", "dc:rights",
    "dc:date", "dc:description", "dc:subject", "sy:updateperiod", "sy:updatefrequency",
    "sy:updatebase", "version", "rdf:resource", "rdf:about", "content:encoded", "http-equiv",
    "xml", "xml:lang", "dcterms:abstract", "rel", "video", "audio", "mediarecindex", "controls",
]
CODES = {name: code for code, name in enumerate(NAMES, 1)}
# Elements without end tag.
EMPTY = {"br", "meta", "link", "hr", "img", "reference", "loghost", "area", "qlv:pagebreak",
         "qlv:demoend", "input", "button", "label"}
WHITE = re.compile(r"[ \t\n\r]+")


class Events:
    def __init__(self):
        self.lines = []
        self.text = []

    def flush(self):
        text = WHITE.sub(" ", "".join(self.text))
        self.text = []
        if text:
            self.lines.append("text " + text)

    def tag(self, kind, code, attrs=()):
        self.flush()
        self.lines.append("%s %d" % (kind, code))
        for name, value in attrs:
            self.lines.append("attr %d %s" % (name, value))


class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.events = Events()

    def known_attrs(self, attrs):
        return [(CODES[n.lower()], v if v is not None else "") for n, v in attrs
                if n.lower() in CODES]

    def handle_starttag(self, tag, attrs):
        code = CODES[tag.lower()]
        self.events.tag("start", code, self.known_attrs(attrs))
        if tag.lower() in EMPTY:
            self.events.tag("end", code)

    def handle_startendtag(self, tag, attrs):
        code = CODES[tag.lower()]
        self.events.tag("start", code, self.known_attrs(attrs))
        self.events.tag("end", code)

    def handle_endtag(self, tag):
        if tag.lower() in EMPTY:
            return
        self.events.tag("end", CODES[tag.lower()])

    def handle_data(self, data):
        self.events.text.append(data)


def unescape(value):
    return re.sub(r"\\(.)", lambda m: {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[m.group(1)],
                  value)


def from_dump(stream):
    events = Events()
    pending_end = None  # an empty tag's end, written after its attributes

    def close_pending():
        nonlocal pending_end
        if pending_end is not None:
            events.tag("end", pending_end)
            pending_end = None

    for line in stream.read().decode("utf-8").split("\n"):
        if not line:
            continue
        fields = line.split("\t")
        if fields[0] == "attr":
            events.lines.append("attr %s %s" % (fields[1], unescape(fields[2])))
            continue
        close_pending()
        if fields[0] in ("text", "apart"):
            events.text.append(unescape(fields[2]))
        elif fields[0] == "space":
            events.text.append(" ")
        elif fields[0] == "tag":
            code, kind = int(fields[2]), fields[3]
            events.tag("end" if kind == "end" else "start", code)
            if kind == "empty":
                pending_end = code
    close_pending()
    events.flush()
    return events.lines


def main(argv):
    if len(argv) == 2 and argv[1] == "--dump":
        lines = from_dump(sys.stdin.buffer)
    elif len(argv) == 2:
        reader = Reader()
        with open(argv[1], encoding="utf-8") as f:
            reader.feed(f.read())
        reader.close()
        reader.events.flush()
        lines = reader.events.lines
    else:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write("".join(line + "\n" for line in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
