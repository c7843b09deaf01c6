#!/usr/bin/env python3
"""Writes the team's small OPF packages for the version-8 binding's edge
cases and converts each with tomeforge.

Usage: opf_fixtures.py TOMEFORGE OUTDIR [SAMPLE]
Each package NAME lies in OUTDIR/NAME/ and its book is OUTDIR/NAME/NAME.tavo;
the package folder SAMPLE (the team's sample book), when given, is copied to
OUTDIR/sample/ and converted as NAME "sample";
one line "book NAME PATH" per book written, a line "failed NAME CODE" per
conversion that wrote none (exit 1 then). A book newer than tomeforge, this
script and its sources is kept, so later runs reuse it.

Packages (two chapters and an NCX each; the metadata varies; the converter
refuses resolutions without both numbers, so those live in fakes):
    fixed-upper      fixed-layout TRUE, original-resolution 1200x1600
    fixed-title      fixed-layout True, original-resolution 1200x0
    fixed-yes        fixed-layout yes
    vertical         primary-writing-mode vertical-rl
    vertical-upper   primary-writing-mode Vertical-RL
    guide-text       a "text" guide item on the second chapter
    no-guide         no guide
    wide-table       a first chapter opening with a table far wider than a
                     phone's page (eight cells of one long word each)
"""
import glob
import os
import shutil
import subprocess
import sys

CHAPTER = """<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Chapter %(n)d</title></head>
<body><h1 id="c%(n)d">Chapter %(n)d</h1>
<p>%(words)s</p></body></html>
"""

NCX = """<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
<head><meta name="dtb:uid" content="fixture-%(name)s"/></head>
<docTitle><text>%(name)s</text></docTitle>
<navMap>
<navPoint id="n1" playOrder="1"><navLabel><text>First chapter</text></navLabel><content src="c1.xhtml"/>
<navPoint id="n2" playOrder="2"><navLabel><text>Inside the first</text></navLabel><content src="c1.xhtml#c1"/></navPoint>
</navPoint>
<navPoint id="n3" playOrder="3"><navLabel><text>Second chapter</text></navLabel><content src="c2.xhtml"/></navPoint>
</navMap></ncx>
"""

OPF = """<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="2.0" unique-identifier="id">
<metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
<dc:title>Fixture %(name)s</dc:title><dc:creator opf:role="aut">The Team</dc:creator>
<dc:language>en</dc:language><dc:identifier id="id">fixture-%(name)s</dc:identifier>
%(meta)s</metadata>
<manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>
<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>
<item id="c2" href="c2.xhtml" media-type="application/xhtml+xml"/></manifest>
<spine toc="ncx"><itemref idref="c1"/><itemref idref="c2"/></spine>
%(guide)s</package>
"""


def meta(name, value):
    return '<meta name="%s" content="%s"/>\n' % (name, value)


PACKAGES = {
    "fixed-upper": meta("fixed-layout", "TRUE") + meta("original-resolution", "1200x1600"),
    "fixed-title": meta("fixed-layout", "True") + meta("original-resolution", "1200x0"),
    "fixed-yes": meta("fixed-layout", "yes"),
    "vertical": meta("primary-writing-mode", "vertical-rl"),
    "vertical-upper": meta("primary-writing-mode", "Vertical-RL"),
    "guide-text": "",
    "no-guide": "",
    "wide-table": "",
}

WIDE_CELL = "<td>Pneumonoultramicroscopicsilicovolcanoconiosis%d</td>"
WIDE_TABLE = "<table><tr>%s</tr><tr>%s</tr></table>" % (
    "".join(WIDE_CELL % i for i in range(8)), "".join(WIDE_CELL % (i + 8) for i in range(8)))

GUIDE = {"guide-text": '<guide><reference type="text" title="Start" href="c2.xhtml"/></guide>\n'}


def write(folder, name):
    os.makedirs(folder, exist_ok=True)
    files = {
        name + ".opf": OPF % {"name": name, "meta": PACKAGES[name], "guide": GUIDE.get(name, "")},
        "toc.ncx": NCX % {"name": name},
    }
    for n in (1, 2):
        words = " ".join("word%d%s" % (i, "abcdefgh"[n]) for i in range(400))
        chapter = CHAPTER % {"n": n, "words": words}
        if name == "wide-table" and n == 1:
            chapter = chapter.replace("<p>", WIDE_TABLE + "<p>", 1)
        files["c%d.xhtml" % n] = chapter
    for file, text in files.items():
        with open(os.path.join(folder, file), "w", encoding="utf-8") as f:
            f.write(text)


def fresh(book, sources):
    return os.path.exists(book) and all(
        os.path.getmtime(book) >= os.path.getmtime(s) for s in sources)


def convert(tomeforge, folder, name, opf):
    book = os.path.join(folder, name + ".tavo")
    if fresh(book, [tomeforge, os.path.abspath(__file__)]):
        return book, 0
    if os.path.exists(book):
        os.remove(book)
    run = subprocess.run([tomeforge, opf, "-o", name + ".tavo"], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    return book, run.returncode


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    tomeforge, out = argv[1], argv[2]
    jobs = []
    for name in PACKAGES:
        folder = os.path.join(out, name)
        if not os.path.exists(os.path.join(folder, name + ".tavo")):
            write(folder, name)
        jobs.append((folder, name, os.path.join(folder, name + ".opf")))
    if len(argv) == 4:
        folder = os.path.join(out, "sample")
        if not fresh(os.path.join(folder, "sample.tavo"), [tomeforge] + glob.glob(
                os.path.join(argv[3], "*"))):
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(argv[3], folder)
        jobs.append((folder, "sample", glob.glob(os.path.join(folder, "*.opf"))[0]))
    failed = False
    for folder, name, opf in jobs:
        book, code = convert(tomeforge, folder, name, opf)
        if os.path.exists(book):
            print("book\t%s\t%s" % (name, book))
        else:
            print("failed\t%s\t%d" % (name, code))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
