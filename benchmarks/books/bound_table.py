#!/usr/bin/env python3
"""Times tomeforge on books beside their lower bound, as whole processes.

Usage: bound_table.py [--runs N] [--vs OLD_TOMEFORGE] TOMEFORGE BOOK.epub ...

For each book: the best of N runs (default 3) of the conversion (into a
scratch folder, from a copy of the book) and of the lower bound
(lower_bound.sh beside this script: the archive tested, the XHTML parsed,
their concatenation compressed), in elapsed and in processor seconds of
the child processes, and the ratio of the two. Runs alternate, conversion
then bound, so that a drift of the machine's speed touches both alike.
Prints one row a book; the exit code is 1 when a conversion fails (exit 2
or no book written). With --vs, each run converts with OLD_TOMEFORGE too
(in the same alternation) and the row ends with its wall and processor
times and their ratios, so that a before and after table comes from one
sitting of the machine.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, cwd=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    run = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return run.returncode, wall, cpu


def main(argv):
    runs = 3
    old = None
    while len(argv) > 2 and argv[1] in ("--runs", "--vs"):
        if argv[1] == "--runs":
            runs = max(1, int(argv[2]))
        else:
            old = os.path.abspath(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    tomeforge = os.path.abspath(argv[1])
    failed = False
    header = "%-28s %9s %9s %9s %9s %7s %7s" % ("book", "wall s", "bound s", "cpu s", "bound cpu",
                                              "x wall", "x cpu")
    if old:
        header += " %9s %7s %9s %7s" % ("old wall", "x old", "old cpu", "x old")
    print(header)
    for book in argv[2:]:
        name = os.path.splitext(os.path.basename(book))[0]
        with tempfile.TemporaryDirectory(prefix="bound-table-") as scratch:
            copy = os.path.join(scratch, name + ".epub")
            shutil.copyfile(book, copy)
            xhtml = os.path.join(scratch, "xhtml")
            subprocess.run(["sh", os.path.join(HERE, "unpack_xhtml.sh"), book, xhtml], check=False)
            best = [float("inf")] * 6
            for _ in range(runs):
                code, wall, cpu = timed([tomeforge, copy, "-o", name + ".out"], cwd=scratch)
                if code not in (0, 1) or not os.path.exists(os.path.join(scratch, name + ".out")):
                    failed = True
                best[0] = min(best[0], wall)
                best[2] = min(best[2], cpu)
                if old:
                    _, wall, cpu = timed([old, copy, "-o", name + ".old"], cwd=scratch)
                    best[4] = min(best[4], wall)
                    best[5] = min(best[5], cpu)
                _, wall, cpu = timed(["sh", os.path.join(HERE, "lower_bound.sh"), book, xhtml])
                best[1] = min(best[1], wall)
                best[3] = min(best[3], cpu)
        row = "%-28s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f" % (
            name[:28], best[0], best[1], best[2], best[3], best[0] / max(best[1], 1e-6),
            best[2] / max(best[3], 1e-6))
        if old:
            row += " %9.3f %7.2f %9.3f %7.2f" % (best[4], best[4] / max(best[1], 1e-6), best[5],
                                                 best[5] / max(best[3], 1e-6))
        print(row)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
