#!/usr/bin/env python3
"""Reader of the server's page element list text (version 1), for tests.

Usage: element_list.py FILE...

Prints what each list holds, one file after the other, one item a line, fields separated by tabs:
  version N
  line K                      before the records of visual line K (0, 1, ...)
  element START END X Y WIDTH HEIGHT TYPE TEXT LINKTYPE LINK IMAGE HORIZONTAL
                              texts decoded; LINKTYPE -1 and LINK empty for no
                              link; IMAGE "-" for none
  prepage True|False
  nextpage True|False
  table TEXT
  extelempos N
Texts are printed with backslash, tab and newline escaped as \\\\, \\t and \\n.
A list that does not follow the layout is an error (exit status 1).

Layout: "Version N\\n", lines of records each ended by "|" and separated by
"\\n", then "\\nPrePage B NextPage B", optionally "\\nTable TEXT" and
"\\nExtElemPos N", then "\\n". A record is eleven space-separated fields:
start, end, x, y, width, height, type, text, link (the link type's digits
followed by the target, or empty), image source (or empty), horizontal
flag. Texts are encoded "&" -> "&a", "|" -> "&p", " " -> "&s".

Written from the description of the text, not from the writer's code.
"""
import re
import sys


def decode(text):
    return text.replace("&s", " ").replace("&p", "|").replace("&a", "&")


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def fail(message):
    sys.stderr.write("element_list.py: %s\n" % message)
    sys.exit(1)


def read(data):
    out = []
    if not data.endswith("\n"):
        fail("no final line end")
    lines = data[:-1].split("\n")
    match = re.fullmatch(r"Version (\d+)", lines[0])
    if not match:
        fail("no version line")
    out.append(["version", match.group(1)])
    tail = len(lines)
    extras = []
    while tail > 1 and not lines[tail - 1].startswith("PrePage "):
        extras.insert(0, lines[tail - 1])
        tail -= 1
    if tail <= 1:
        fail("no page availability line")
    records = lines[1:tail - 1]
    for k, line in enumerate(records):
        out.append(["line", str(k)])
        if line == "":
            continue
        if not line.endswith("|"):
            fail("record not ended by |: %r" % line)
        for record in line[:-1].split("|"):
            fields = record.split(" ")
            if len(fields) != 11:
                fail("record of %d fields: %r" % (len(fields), record))
            numbers = fields[:7]
            for n in numbers:
                if not re.fullmatch(r"-?\d+", n):
                    fail("not a number: %r" % n)
            link = fields[8]
            if link == "":
                link_type, target = "-1", ""
            else:
                m = re.match(r"-?\d", link)
                if not m:
                    fail("link without type: %r" % link)
                link_type, target = m.group(0), decode(link[len(m.group(0)):])
            image = decode(fields[9]) if fields[9] != "" else "-"
            if fields[10] not in ("0", "1"):
                fail("bad horizontal flag %r" % fields[10])
            out.append(["element"] + numbers + [decode(fields[7]), link_type, target, image,
                                                fields[10]])
    match = re.fullmatch(r"PrePage (True|False) NextPage (True|False)", lines[tail - 1])
    if not match:
        fail("bad page availability line %r" % lines[tail - 1])
    out.append(["prepage", match.group(1)])
    out.append(["nextpage", match.group(2)])
    for extra in extras:
        if extra.startswith("Table "):
            out.append(["table", extra[len("Table "):]])
        elif re.fullmatch(r"ExtElemPos \d+", extra):
            out.append(["extelempos", extra.split(" ")[1]])
        else:
            fail("unknown line %r" % extra)
    return out


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: element_list.py FILE...\n")
        sys.exit(2)
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read().decode("utf-8")
        for item in read(data):
            sys.stdout.write("\t".join(escape(x) for x in item) + "\n")


if __name__ == "__main__":
    main()
