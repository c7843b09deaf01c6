#!/usr/bin/env python3
"""The ctest fixture of the reading side: converts every corpus EPUB once
per build into OUTDIR, as NAME.tavo (tomeforge: both versions, a combined
container) and NAME.qxj3 (the version-8-only option of the package build:
a plain version-8 container). A book whose outputs are newer than its EPUB
and both converters is kept, so later runs of the tests reuse it.

Usage: convert_books.py TOMEFORGE BOOKDUMP CORPUS_DIR OUTDIR
A conversion that writes no book fails the fixture (exit 1), naming it; a
corpus without books fails it too.
"""

import glob
import os
import subprocess
import sys


def fresh(target, sources):
    return os.path.exists(target) and all(
        os.path.getmtime(target) >= os.path.getmtime(s) for s in sources)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    tomeforge, bookdump, corpus, outdir = argv[1:]
    books = sorted(glob.glob(os.path.join(corpus, "*.epub")))
    if not books:
        sys.stderr.write("no sample books (*.epub) in %s\n" % corpus)
        return 1
    os.makedirs(outdir, exist_ok=True)
    converter2 = os.path.join(os.path.dirname(bookdump), "bookdump-conv")
    failed = []
    for epub in books:
        name = os.path.splitext(os.path.basename(epub))[0]
        for suffix, command in (
                (".tavo", [tomeforge]),
                (".qxj3", [bookdump, "tomeforge8"])):
            target = os.path.join(outdir, name + suffix)
            if fresh(target, [epub, command[0], converter2]):
                continue
            # The converter writes beside its input: convert a copy there.
            source = os.path.join(outdir, name + ".epub")
            with open(epub, "rb") as f, open(source, "wb") as g:
                g.write(f.read())
            partial = target + ".part"
            if os.path.exists(partial):
                os.remove(partial)
            run = subprocess.run(command + [source, "-o", os.path.basename(partial)],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if run.returncode not in (0, 1) or not os.path.exists(partial):
                failed.append("%s%s (exit %d)" % (name, suffix, run.returncode))
                continue
            os.replace(partial, target)
    for line in failed:
        sys.stderr.write("conversion failed: %s\n" % line)
    print("%d books in %s" % (len(books), outdir))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
