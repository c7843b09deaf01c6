#!/usr/bin/env python3
"""Compares JSON texts as Python's json module reads them, for tests.

Usage: json_same.py A1 B1 [A2 B2 ...]

For each pair of files prints one line: "same" when both parse (UTF-8, a
byte-order mark allowed) and give equal values, "differ" when both parse to
different values,
"invalid A" or "invalid B" when one does not parse (A first).
"""
import json
import sys

args = sys.argv[1:]
if not args or len(args) % 2:
    sys.stderr.write("usage: json_same.py A1 B1 [A2 B2 ...]\n")
    sys.exit(2)
for a, b in zip(args[0::2], args[1::2]):
    values = []
    for name, path in (("A", a), ("B", b)):
        try:
            with open(path, "rb") as f:
                values.append(json.loads(f.read().decode("utf-8-sig")))
        except (ValueError, UnicodeDecodeError):
            values.append(name)
            break
    if len(values) < 2:
        print("invalid %s" % values[-1])
    else:
        print("same" if values[0] == values[1] else "differ")
