#!/usr/bin/env python3
"""The text and covering rectangles of a range on a fixture page, worked out
from the fixture file alone (tests/support/fixturekind/FixtureDocument.h
describes the file).

usage: page_text.py FILE N A B MAX
       page_text.py FILE < QUERIES      one "N A B MAX" query a line

Prints what `bookview text FILE N A B MAX` prints:
    text<TAB>TEXT     the words between positions A and B, at most MAX (0 all)
    rects<TAB>RECTS   x,y,w,h;... covering the range
"-" stands for an empty text or no rectangle; \\t, \\n and \\ are escaped.

Rules: a word is separable when it has a text that does not start with an
ideographic character; one blank goes before a word's text when a word was
taken before it, its text is not empty and it or the word before is
separable. An ideographic word that the range cuts gives only its
characters inside the range, both for the text and for the rectangles.
Rectangles of runs on one line are joined into one; a run that starts a
line (its y differs from the previous run's on the page) starts a new one.
"""
import sys

IDEOGRAPHIC = [
    (0x1100, 0x11FF), (0x2E80, 0x2FDF), (0x3000, 0x32FF), (0x3400, 0x9FAF),
    (0xAC00, 0xD7AF), (0xF900, 0xFAFF), (0xFE41, 0xFE44), (0xFF00, 0xFFEE),
    (0xAB, 0xAB), (0xBB, 0xBB), (0x2018, 0x2019), (0x201C, 0x201D),
]
# Every element kind but tables (4) and togglable regions (32).
CONTENT_KINDS = {"word", "image", "audio", "video"}


def ideographic(text):
    return bool(text) and any(a <= ord(text[0]) <= b for a, b in IDEOGRAPHIC)


def parse_rects(text):
    out = []
    for one in text.split(";"):
        parts = one.split(",")
        try:
            if len(parts) == 4:
                out.append(tuple(int(p) for p in parts))
        except ValueError:
            pass
    return out or [(0, 0, 0, 0)]


def read_page(path, number):
    """The page's (first, last) and its elements in file order."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    pages = []
    for line in lines[1:]:
        fields = [x for x in line.split("\t")]
        while fields and fields[-1] == "":
            fields.pop()
        if not fields:
            continue
        if fields[0] == "page":
            pages.append({"first": int(fields[1]), "last": int(fields[2]),
                          "elements": [], "last_y": -1})
        elif fields[0] == "element":
            page = pages[-1]
            runs = []
            for r in parse_rects(fields[4]):
                runs.append({"rect": r, "starts_line": r[1] != page["last_y"]})
                page["last_y"] = r[1]
            page["elements"].append({"kind": fields[1], "id": int(fields[2]),
                                     "end": int(fields[3]), "runs": runs,
                                     "text": fields[5], "chars": None})
        elif fields[0] == "char":
            page = pages[-1]
            word = page["elements"][-1] if page["elements"] else None
            if word and word["kind"] == "word":
                if word["chars"] is None:
                    word["chars"] = []
                word["chars"].append({"id": int(fields[1]),
                                      "rect": parse_rects(fields[3])[0],
                                      "text": fields[4]})
    return pages[number - 1]


def closest(page, position, before):
    if position < page["first"] or position > page["last"]:
        return -1
    elements = page["elements"]
    low, high = 0, len(elements) - 1
    while low <= high:
        middle = (low + high) // 2
        e = elements[middle]
        if e["id"] <= position <= e["end"] and e["kind"] in CONTENT_KINDS:
            return middle
        if e["id"] > position:
            high = middle - 1
        else:
            low = middle + 1
    return high if before else low


def cuts(e, start, end):
    return (e["id"] < start <= e["end"]) or (e["id"] <= end < e["end"])


def index_range(page, start, end, inclusive):
    if not page["elements"]:
        return -1, -1
    first, last = page["first"], page["last"]
    if (start < first and end < first) or (start > last and end > last):
        return -1, -1
    at_first = start <= first if inclusive else start < first
    at_last = end >= last if inclusive else end > last
    lo = 0 if at_first else closest(page, start, False)
    hi = len(page["elements"]) - 1 if at_last else closest(page, end, True)
    return lo, hi


def merge(a, b):
    left, top = min(a[0], b[0]), min(a[1], b[1])
    right = max(a[0] + a[2], b[0] + b[2])
    bottom = max(a[1] + a[3], b[1] + b[3])
    return (left, top, right - left, bottom - top)


def empty(r):
    return r[2] == 0 and r[3] == 0


def covering(page, start, end):
    out = []
    lo, hi = index_range(page, start, end, True)
    if lo < 0 or hi < 0 or hi < lo:
        return out
    current = (0, 0, 0, 0)
    for e in page["elements"][lo:hi + 1]:
        if e["kind"] not in CONTENT_KINDS:
            continue
        split = (e["kind"] == "word" and ideographic(e["text"]) and cuts(e, start, end)
                 and e["chars"] is not None)
        for run in e["runs"]:
            piece = run["rect"]
            if split:
                inside = [c["rect"] for c in e["chars"] if start <= c["id"] <= end]
                piece = (0, 0, 0, 0)
                for i, r in enumerate(inside):
                    piece = r if i == 0 else merge(piece, r)
            if run["starts_line"] or empty(current):
                if not empty(current):
                    out.append(current)
                current = piece
            elif not empty(piece):
                # An empty piece (no character of a cut word in the range)
                # adds nothing to the line.
                current = merge(current, piece)
    if not empty(current):
        out.append(current)
    return out


def text(page, start, end, maximum):
    if maximum < 0:
        return ""
    lo, hi = index_range(page, start, end, False)
    if lo < 0 or hi < 0 or hi < lo:
        return ""
    limit = maximum or len(page["elements"])
    out, taken, previous_separable = "", 0, False
    for e in page["elements"][lo:hi + 1]:
        if taken >= limit:
            break
        if e["kind"] != "word":
            continue
        separable = bool(e["text"]) and not ideographic(e["text"])
        if taken > 0 and e["text"] and (separable or previous_separable):
            out += " "
        if not separable and e["chars"] is not None and cuts(e, start, end):
            out += "".join(c["text"] for c in e["chars"] if start <= c["id"] <= end)
        else:
            out += e["text"]
        previous_separable = separable
        taken += 1
    return out


def escaped(value):
    if not value:
        return "-"
    return value.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def answer(path, number, a, b, maximum):
    page = read_page(path, number)
    start, end = (a, b) if b >= a else (b, a)
    rects = ";".join("%d,%d,%d,%d" % r for r in covering(page, start, end))
    sys.stdout.write("text\t%s\n" % escaped(text(page, start, end, maximum)))
    sys.stdout.write("rects\t%s\n" % (rects or "-"))


def main():
    if len(sys.argv) == 6:
        answer(sys.argv[1], *(int(x) for x in sys.argv[2:]))
        return 0
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for line in sys.stdin:
        if line.strip():
            answer(sys.argv[1], *(int(x) for x in line.split()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
