#!/usr/bin/env python3
"""Predicts the forms index of a version-7 build and checks a written one.

Usage: v7forms.py DB N OUT FILE... < LISTING

FILE... are the sources the build read, in order; they are read here with
Python's html.parser, independently of the converter. OUT is the text
stream the build wrote, DB the record database its indexes went to, N the
record of the forms index's header, and LISTING the output of
`bookdump index DB N` (one line per entry, in key order: the label, then
" TAG=V1,V2,..." per tag).

Predicted, per form start tag (in source order, over all files):
  - a form inside an open form is ignored (its widgets go to the open one);
  - the name is the "name" attribute; an empty or already used name is
    replaced by the next free "<counter in base 36>__form" (the counter
    starts at 0 and counts up before each try);
  - the form entry: 1=1; 11=(0, action), (2, method), (1, enctype) and
    (8, onsubmit) when onsubmit is not empty; 7=(7, 1) for
    qlv:auto-submit="yes", (9, 1) for qlv:persistent="yes"; 6=(start, end);
  - per widget with a "name" attribute inside a form (input, select,
    textarea, button), an entry labelled FORM.NAME: 1=kind (input: type
    checkbox 4, file 5, button 6, hidden 7, reset 8, submit 9, image 10,
    radio 11, anything else 2; select 12, textarea 13, button 14); 11=(3,
    value) when the value is not empty (input, textarea, button: the
    "value" attribute; select: the first selected option's value, or the
    first option's); 7=(5, 1) for a checked checkbox or radio, (6, index)
    for a select whose last selected option is not the first one; 2=offset;
    21=the form entry;
  - per widget, a position entry labelled with its offset in decimal: 21=the
    form entry, 22=the widget entry.
Checked in the written index: text values (tag 11: field, string
reference, length) are read from the index's CNCX records; tags 21 and 22
(entry ranks) must name the right entries; offsets (6 and 2) must point at
"<form", "</form" and the widget's start tag in OUT.

Prints "forms ok: E entries" (exit 0) or one line per difference (exit 1).
"""

import html.parser
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import index_records  # noqa: E402

KINDS = {"checkbox": 4, "file": 5, "button": 6, "hidden": 7, "reset": 8, "submit": 9,
         "image": 10, "radio": 11}
WIDGETS = ("input", "select", "textarea", "button")


def base36(n):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    out = ""
    while True:
        out = digits[n % 36] + out
        n //= 36
        if n == 0:
            return out


class Forms(html.parser.HTMLParser):
    """The forms and widgets of the sources, as the build must index them."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.used = set()
        self.counter = 0
        self.forms = []      # [name, fields, widgets]
        self.open = None
        self.select = None   # [widget, options]: options [value or None, text, selected]
        self.option = None

    def fresh_name(self):
        while True:
            self.counter += 1
            name = base36(self.counter) + "__form"
            if name not in self.used:
                self.used.add(name)
                return name

    def handle_starttag(self, tag, attrs):
        a = {}
        for k, v in attrs:
            a.setdefault(k.lower(), "" if v is None else v)
        if tag == "form":
            if self.open is not None:
                return
            name = a.get("name", "")
            if name == "" or name in self.used:
                name = self.fresh_name()
            else:
                self.used.add(name)
            texts = [(0, a.get("action", "")), (2, a.get("method", "")), (1, a.get("enctype", ""))]
            if a.get("onsubmit", ""):
                texts.append((8, a["onsubmit"]))
            flags = []
            if a.get("qlv:auto-submit") == "yes":
                flags += [7, 1]
            if a.get("qlv:persistent") == "yes":
                flags += [9, 1]
            self.open = [name, {"1": [1], "11": texts, "7": flags, "6": ["form"]}, []]
            self.forms.append(self.open)
        elif tag in WIDGETS and "name" in a:
            if self.open is None:
                return
            if tag == "input":
                kind = KINDS.get(a.get("type", "").strip().lower(), 2)
            else:
                kind = {"select": 12, "textarea": 13, "button": 14}[tag]
            widget = {"name": a["name"], "kind": kind, "value": a.get("value", ""),
                      "checked": "checked" in a, "index": 0, "tag": tag}
            self.open[2].append(widget)
            if tag == "select":
                widget["value"] = ""
                self.select = [widget, []]
        elif tag == "option" and self.select is not None:
            self.option = [a.get("value"), "", "selected" in a]
            self.select[1].append(self.option)

    def handle_data(self, data):
        if self.option is not None:
            self.option[1] += data

    def handle_endtag(self, tag):
        if tag == "option":
            self.option = None
        elif tag == "select" and self.select is not None:
            widget, options = self.select
            seen = False
            for i, (value, text, selected) in enumerate(options):
                if i == 0 or selected:
                    widget["index"] = i
                    if not seen:
                        widget["value"] = value if value is not None else text
                    seen = seen or selected
            self.select = None
            self.option = None
        elif tag == "form":
            self.open = None

    def expected(self):
        """Symbolic entries: (label, {tag: values})."""
        out = []
        for name, fields, widgets in self.forms:
            out.append((name, fields))
            for w in widgets:
                tags = {"1": [w["kind"]], "21": [name], "2": [w["tag"]]}
                if w["value"]:
                    tags["11"] = [(3, w["value"])]
                flags = []
                if w["kind"] in (4, 11) and w["checked"]:
                    flags = [5, 1]
                if w["kind"] == 12 and w["index"] != 0:
                    flags = [6, w["index"]]
                tags["7"] = flags
                label = name + "." + w["name"]
                out.append((label, tags))
                out.append(("@" + label, {"21": [name], "22": [label]}))
        return out


def normal(tags):
    return sorted((k, v) for k, v in tags.items() if v)


def main(argv):
    if len(argv) < 5:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    db, n, out_path, sources = argv[1], int(argv[2]), argv[3], argv[4:]
    with open(db, "rb") as f:
        recs = index_records.records(f.read())
    index = index_records.IndexFile(recs, n)
    cncx = recs[n + 1 + index.data_count:n + 1 + index.data_count + index.cncx]
    with open(out_path, "rb") as f:
        stream = f.read()

    forms = Forms()
    for path in sources:
        with open(path, "rb") as f:
            forms.feed(f.read().decode("utf-8"))
    forms.close()
    expected = forms.expected()

    problems = []
    # The listing, as (label, {tag: [values]}).
    written = []
    for line in sys.stdin.read().splitlines():
        parts = line.split(" ")
        # A label may hold blanks: the tags are the trailing "N=..." words.
        tags = {}
        while len(parts) > 1 and "=" in parts[-1] and parts[-1].split("=")[0].isdigit():
            tag, values = parts.pop().split("=", 1)
            tags[tag] = [int(v) for v in values.split(",")]
        written.append((" ".join(parts), tags))
    labels = [label for label, _ in written]

    def text(field, reference, length):
        block, at = reference >> 16, reference & 0xFFFF
        if block >= len(cncx) or at + length > len(cncx[block]):
            problems.append("string %d,%d outside the CNCX records" % (reference, length))
            return None
        return (field, cncx[block][at:at + length].decode("utf-8"))

    def points_at(offset, markup):
        return stream[offset:offset + len(markup)].lower() == markup.encode()

    symbolic = []
    for label, tags in written:
        s = {}
        for tag, values in tags.items():
            if tag == "11":
                s[tag] = [text(*values[i:i + 3]) for i in range(0, len(values), 3)]
            elif tag in ("21", "22"):
                s[tag] = [labels[v] if v < len(labels) else "rank %d" % v for v in values]
            else:
                s[tag] = values
        widget_tag = None
        if "6" in s:
            start, end = s["6"]
            if not points_at(start, "<form") or not points_at(end, "</form"):
                problems.append("%s: 6=%d,%d does not point at its form" % (label, start, end))
            s["6"] = ["form"]
        if "2" in s:
            offset = s["2"][0]
            for w in WIDGETS:
                if points_at(offset, "<" + w):
                    widget_tag = w
            if widget_tag is None:
                problems.append("%s: 2=%d does not point at a widget" % (label, offset))
            s["2"] = [widget_tag]
        if label.isdigit():
            # A position entry: its own offset must be its widget's.
            target = s.get("22", [None])[0]
            if not any(other_label == target and other.get("2") == [int(label)]
                       for other_label, other in written):
                problems.append("%s: names no widget %s at that offset" % (label, target))
            label = "@" + str(target)
        symbolic.append((label, normal(s)))

    predicted = sorted(repr((label, normal(tags))) for label, tags in expected)
    actual = sorted(repr(entry) for entry in symbolic)
    for line in sorted(set(predicted) - set(actual)):
        problems.append("missing: " + line)
    for line in sorted(set(actual) - set(predicted)):
        problems.append("unexpected: " + line)
    if len(predicted) != len(actual) and not problems:
        problems.append("%d entries predicted, %d written" % (len(predicted), len(actual)))
    if problems:
        sys.stdout.write("".join(p + "\n" for p in problems))
        return 1
    print("forms ok: %d entries" % len(actual))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
