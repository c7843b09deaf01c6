#!/usr/bin/env python3
"""The table of contents of an EPUB as tests/oracles/nav.py reads it:
DEPTH LABEL per entry in document order (tab-separated, backslash, tab and
line feed escaped), from the package's EPUB 3 navigation document, or from
its NCX with "-ncx" or when the package has no navigation document.

Usage: nav_labels.py EPUB [-ncx]
"""
import io
import os
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracles"))
import nav  # noqa: E402


def package(z):
    root = ET.fromstring(z.read("META-INF/container.xml"))
    for el in root.iter():
        if nav.local(el.tag) == "rootfile":
            return el.get("full-path")
    return None


def read(z, name):
    """An entry by its name, also when it was stored without the UTF-8 flag."""
    for info in z.infolist():
        stored = info.filename
        if not info.flag_bits & 0x800:
            try:
                stored = stored.encode("cp437").decode("utf-8")
            except UnicodeError:
                pass
        if stored == name:
            return z.read(info)
    return z.read(name)


def main(argv):
    with zipfile.ZipFile(argv[1]) as z:
        opf_name = package(z)
        opf = ET.fromstring(z.read(opf_name))
        base = posixpath.dirname(opf_name)
        items = {}
        nav_doc = None
        for el in opf.iter():
            if nav.local(el.tag) == "item":
                items[el.get("id")] = el.get("href")
                if "nav" in (el.get("properties") or "").split():
                    nav_doc = el.get("href")
        ncx = None
        for el in opf.iter():
            if nav.local(el.tag) == "spine" and el.get("toc"):
                ncx = items.get(el.get("toc"))
        rows = []
        if nav_doc and "-ncx" not in argv:
            root = ET.parse(io.BytesIO(read(z, posixpath.join(base, nav_doc)))).getroot()
            element = nav.find_nav(root, 1)
            ol = nav.first(element, "ol") if element is not None else None
            try:
                if ol is not None:
                    nav.read_list(ol, False, rows, 0)
            except nav.Broken:
                pass
            rows = [(r[0], r[2]) for r in rows]
        elif ncx:
            root = ET.parse(io.BytesIO(read(z, posixpath.join(base, ncx)))).getroot()

            def walk(element, depth):
                for child in element:
                    if nav.is_ncx(child, "navPoint"):
                        text = nav.first(nav.first(child, "navlabel"), "text")
                        label = "".join(text.itertext()).strip(" \t\r\n")
                        rows.append((depth, label))
                        walk(child, depth + 1)

            nav_map = nav.first(root, "navmap")
            if nav_map is not None:
                walk(nav_map, 0)
    out = sys.stdout.buffer
    for depth, label in rows:
        out.write(b"%d\t%s\n" % (depth, nav.field(label).encode("utf-8")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
