#!/usr/bin/env python3
"""Page types and screen walks of fixed-layout version-8 books, computed
independently from the skeletons' page properties.

Usage:
  v8spreads.py fixture OUT.epub DIRECTION PROPS...
      writes a fixed-layout EPUB 3 book (800x1200 pages), one spine item
      per PROPS argument: its page properties, comma-separated, or "-" for
      none. DIRECTION "ltr" or "rtl" (vertical-rl writing, right-to-left
      page progression).
  v8spreads.py expect COLUMNS DIRECTION [LAYOUT] < SKELETONS
      SKELETONS: one line "ID PROPS" per skeleton in book order (PROPS as
      above); LAYOUT "fixed" (the default) or "reflowable". Prints "type ID
      BITS" per skeleton, then "forward SCREEN..." (the screens the viewer
      shows turning from the first page until no turn is left) and "back
      SCREEN..." (those it shows turning back from the last one reached,
      until the first), then "jump ID SCREEN" per skeleton: the screen
      shown after a jump to its first position. A screen is the ID of the
      skeleton it shows, or "ID+ID" for two skeletons side by side. A reflowable book prints
      "walk reflowable" first: its screens are the viewer's own pages, so
      each ID stands for the one or more screens of that skeleton.

A skeleton whose properties name none of the five page properties is a
single page. Page-type bits: single 2, facing pages 4, facing first 8, facing second
16, blank any 32, blank aligned 64, spread 128, spread first 256, spread
second 512. The first page of a pair is the one on the side reading starts
from: reading left to right, a left facing page or a left spread page;
right to left, the right one. Page types do not depend on the layout: a
reflowable book never consults them, since every turn is one of the
viewer's own pages.

On two columns a screen shows two skeletons when its page pairs them: a
spread first and a spread second, or a facing first or blank followed by a
facing second or blank. A turn forward from such a screen steps two
skeletons, and a turn back steps two when the skeleton two back and the
one just back are such a pair. A jump that lands on a second page goes
back to the first page before it (or to a blank before it that is not
itself the second of a pair) when the page shows the two side by side; on one column a jump onto a blank goes on to
the next page that is not blank or, with none left, back to the nearest.
"""
import sys
import zipfile

SINGLE, FACING, F_FIRST, F_SECOND = 2, 4, 8, 16
BLANK_ANY, BLANK_ALIGNED = 32, 64
SPREAD, S_FIRST, S_SECOND = 128, 256, 512
BLANK = BLANK_ANY | BLANK_ALIGNED


def page_type(props, ltr):
    if not props:
        return SINGLE
    bits = 0
    for p in props:
        if p == "facing-page-left":
            bits |= FACING | (F_FIRST if ltr else F_SECOND)
        elif p == "facing-page-right":
            bits |= FACING | (F_SECOND if ltr else F_FIRST)
        elif p == "page-spread-left":
            bits |= SPREAD | (S_FIRST if ltr else S_SECOND)
        elif p == "page-spread-right":
            bits |= SPREAD | (S_SECOND if ltr else S_FIRST)
        elif p == "layout-blank":
            bits |= FACING | BLANK_ANY
    # Properties of other kinds only (rendition hints): a single page.
    if bits == 0:
        return SINGLE
    # Contradictory combinations read as a single page; a blank first or
    # second page is blank where it stands.
    if (bits & FACING and bits & SPREAD) or (bits & F_FIRST and bits & F_SECOND):
        return SINGLE
    if bits & FACING and bits & BLANK_ANY and bits & (F_FIRST | F_SECOND):
        return (bits & ~BLANK_ANY) | BLANK_ALIGNED
    if bits & SPREAD and bits & S_FIRST and bits & S_SECOND:
        return SINGLE
    return bits


def non_blank_from(types, start, step):
    i = start
    while 0 <= i < len(types) and types[i] & BLANK:
        i += step
    return i if 0 <= i < len(types) else None


def first_screen(types, columns):
    if columns == 1 and types[0] & BLANK:
        found = non_blank_from(types, 0, 1)
        return 0 if found is None else found
    return 0


def shows_pair(types, columns, cur):
    """Whether the screen at cur shows cur and the skeleton after it."""
    if columns != 2 or cur + 1 >= len(types):
        return False
    first, second = types[cur], types[cur + 1]
    if first & S_FIRST and second & S_SECOND:
        return True
    return bool(first & (BLANK_ANY | F_FIRST) and second & (BLANK_ANY | F_SECOND))


def step(types, columns, cur, forward):
    """The skeleton shown after one turn from cur, or None."""
    d = 1 if forward else -1
    nxt = cur + d
    if not 0 <= nxt < len(types):
        return None
    if columns == 1:
        if types[nxt] & BLANK:
            return non_blank_from(types, nxt, d)
        return nxt
    if columns == 2:
        if forward and shows_pair(types, columns, cur):
            return cur + 2 if cur + 2 < len(types) else None
        if not forward and cur - 2 >= 0 and shows_pair(types, columns, cur - 2):
            return cur - 2
    return nxt


def walk(types, columns):
    cur = first_screen(types, columns)
    forward = [cur]
    while True:
        nxt = step(types, columns, cur, True)
        if nxt is None:
            break
        cur = nxt
        forward.append(cur)
    back = [cur]
    while True:
        prv = step(types, columns, cur, False)
        if prv is None:
            break
        cur = prv
        back.append(cur)
    return forward, back


def jump(types, columns, i):
    """The skeleton the viewer settles on after a jump into skeleton i."""
    if columns == 2 and types[i] & (F_SECOND | S_SECOND) and i >= 1 and \
            shows_pair(types, columns, i - 1):
        before = types[i - 1]
        two_back = types[i - 2] if i >= 2 else 0
        if before & (F_FIRST | S_FIRST):
            return i - 1
        if before & BLANK_ANY and not two_back & (F_FIRST | S_FIRST):
            return i - 1
    if columns == 1 and types[i] & BLANK:
        found = non_blank_from(types, i + 1, 1)
        if found is None:
            found = non_blank_from(types, i - 1, -1)
        return i if found is None else found
    return i


def expect(columns, direction, layout):
    ltr = direction != "rtl"
    ids, types = [], []
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        ids.append(fields[0])
        props = [] if len(fields) < 2 or fields[1] == "-" else fields[1].split(",")
        types.append(page_type(props, ltr))
    for i, t in zip(ids, types):
        print("type %s %d" % (i, t))
    if not types:
        return
    if layout == "reflowable":
        print("walk reflowable")
        print("forward " + " ".join(ids))
        print("back " + " ".join(reversed(ids)))
        return

    def screen(i):
        return ids[i] + ("+" + ids[i + 1] if shows_pair(types, columns, i) else "")

    forward, back = walk(types, columns)
    print("forward " + " ".join(screen(i) for i in forward))
    print("back " + " ".join(screen(i) for i in back))
    for i in range(len(types)):
        print("jump %s %s" % (ids[i], screen(jump(types, columns, i))))


PAGE = """<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Page %(n)d</title>
<meta name="viewport" content="width=800, height=1200"/></head>
<body><p>Page %(n)d of the spread fixture.</p></body></html>
"""


def fixture(out, direction, pages):
    rtl = direction == "rtl"
    manifest, spine = [], []
    for n, props in enumerate(pages, 1):
        manifest.append('<item id="p%d" href="p%d.xhtml" media-type="application/xhtml+xml"/>'
                        % (n, n))
        attr = "" if props == "-" else ' properties="%s"' % props.replace(",", " ")
        spine.append('<itemref idref="p%d"%s/>' % (n, attr))
    opf = """<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
<dc:identifier id="uid">spread-fixture</dc:identifier><dc:title>Spreads</dc:title>
<dc:language>%(lang)s</dc:language>
<meta property="rendition:layout">pre-paginated</meta>
<meta name="fixed-layout" content="true"/>
<meta name="original-resolution" content="800x1200"/>
%(mode)s</metadata>
<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
%(manifest)s</manifest>
<spine%(ppd)s>%(spine)s</spine></package>
""" % {"lang": "ja" if rtl else "en",
       "mode": '<meta name="primary-writing-mode" content="vertical-rl"/>\n' if rtl else "",
       "manifest": "\n".join(manifest), "spine": "".join(spine),
       "ppd": ' page-progression-direction="rtl"' if rtl else ""}
    nav = """<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">
<head><title>Contents</title></head><body><nav epub:type="toc"><ol>
<li><a href="p1.xhtml">Start</a></li></ol></nav></body></html>
"""
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        z.writestr("META-INF/container.xml", """<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
</rootfiles></container>""", zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/content.opf", opf, zipfile.ZIP_DEFLATED)
        z.writestr("OEBPS/nav.xhtml", nav, zipfile.ZIP_DEFLATED)
        for n in range(1, len(pages) + 1):
            z.writestr("OEBPS/p%d.xhtml" % n, PAGE % {"n": n}, zipfile.ZIP_DEFLATED)


def main(argv):
    if len(argv) >= 4 and argv[1] == "fixture":
        fixture(argv[2], argv[3], argv[4:])
    elif len(argv) in (4, 5) and argv[1] == "expect" and \
            (len(argv) == 4 or argv[4] in ("fixed", "reflowable")):
        expect(int(argv[2]), argv[3], argv[4] if len(argv) == 5 else "fixed")
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
