#!/usr/bin/env python3
"""Checks that two tomeforge builds write the same books, record by record.

Usage: same_books.py OLD_TOMEFORGE NEW_TOMEFORGE BOOK.epub ...

Each book is converted twice by the old build (a second apart) and once by
the new one. The records in which the old build's two outputs differ (the
run's time and the like), and the build-information record ("CMET", which
counts the run's seconds), are left out; every other record, the record
count and the order must be equal. Prints one line a book; the exit code
is 1 when any book differs or a conversion writes nothing.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 78:
        return None
    count = struct.unpack(">H", data[76:78])[0]
    if len(data) < 78 + 8 * count:
        return None
    offsets = [struct.unpack(">I", data[78 + 8 * i:82 + 8 * i])[0] for i in range(count)]
    offsets.append(len(data))
    if any(b < a for a, b in zip(offsets, offsets[1:])):
        return None
    return [data[offsets[i]:offsets[i + 1]] for i in range(count)]


def convert(tomeforge, book, scratch, name):
    subprocess.run([tomeforge, book, "-o", name], cwd=scratch, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    out = os.path.join(scratch, name)
    return records(out) if os.path.exists(out) else None


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    old, new = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    failed = False
    for book in argv[3:]:
        name = os.path.splitext(os.path.basename(book))[0]
        with tempfile.TemporaryDirectory(prefix="same-books-") as scratch:
            copy = os.path.join(scratch, name + ".epub")
            shutil.copyfile(book, copy)
            first = convert(old, copy, scratch, "a.out")
            time.sleep(1.1)
            second = convert(old, copy, scratch, "b.out")
            mine = convert(new, copy, scratch, "c.out")
        if first is None or second is None or mine is None:
            print("%-28s no book written" % name[:28])
            failed = True
            continue
        if len(first) != len(second) or len(mine) != len(first):
            print("%-28s record counts %d %d, new %d" % (name[:28], len(first), len(second),
                                                        len(mine)))
            failed = True
            continue
        varying = {i for i in range(len(first)) if first[i] != second[i]}
        differ = [
            i for i in range(len(first))
            if first[i] != mine[i] and i not in varying and not first[i].startswith(b"CMET")
        ]
        if differ:
            print("%-28s differs in records %s" % (name[:28], differ[:10]))
            failed = True
        else:
            print("%-28s same: %d records, %d vary between runs" % (name[:28], len(first),
                                                                   len(varying)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
