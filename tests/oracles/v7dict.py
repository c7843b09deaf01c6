#!/usr/bin/env python3
"""The dictionary indexes a version-7 build makes of a dictionary document,
independently of the C++ builder.

Usage:
    v7dict.py FILE

FILE is an XHTML document in canonical form: lower-case names, attributes
in double quotes, no blanks between tags where they matter, dictionary
elements under the prefixes idx and tei-ms (bound to any namespace URI with
xmlns:idx and xmlns:tei-ms). The version-7 stream is predicted as
"<body>" followed by the body's markup with the dictionary tags left out
(their text kept), every other element written as in the source (an
element without content as "<name .../>"), every run of blanks as one
space and blanks dropped at the start of the body and right after an entry.

Output, one index after another in the order of their first use:
    index NAME
      LABEL TAG...           one line per entry, in entry order
    keys NAME
      LABEL -> MAIN...       one line per key entry: the labels of the main
                             entries it points back to
Tags of an entry line, in this order when present:
    @P            257: stream position of the entry
    main=LABEL    278: the main entry of a later headword
    form=LABEL    281: an inflected form's headword
    gram=TEXT     296, once per gramgrp that tags it
    format        261
    sub:NAME=N    a subentry's offset from the entry position
    short=S+L     518 (S relative to the entry position)
    whole=S+L     520
    script=L      258
"""
import re
import sys
import xml.etree.ElementTree as ET

RESERVED = {"anchor", "url", "bof", "eof", "orth", "gramgrp", "move_previous", "move_next",
            "move_first", "move_last", "move_random", "find_next", "find_first", "infl",
            "add_line", "remove_line", "format"}
DROPPED_ANY = {"orth", "gramgrp", "short", "key", "entry"}
DROPPED_IDX = {"subentry", "string", "ext-subentry", "infl", "iform", "link", "uint", "int",
               "exclude-keys", "compound-keys"}


def split_name(tag, prefixes):
    if tag.startswith("{"):
        uri, local = tag[1:].split("}", 1)
        return prefixes.get(uri, ""), local
    return "", tag


def is_el(node, name, *allowed):
    return node.prefix in allowed and node.local.lower() == name


class Node:
    def __init__(self, element, prefixes, parent):
        self.prefix, self.local = split_name(element.tag, prefixes)
        self.attrs = {}
        for k, v in element.attrib.items():
            p, local = split_name(k, prefixes)
            self.attrs[(p, local.lower())] = v
        self.text = element.text or ""
        self.tail = element.tail or ""
        self.parent = parent
        self.children = [Node(c, prefixes, self) for c in element]
        self.start = self.end = None  # stream positions of the content

    def attr(self, name, prefixed_ok=True):
        if ("", name) in self.attrs:
            return self.attrs[("", name)]
        if prefixed_ok:
            for (p, n), v in self.attrs.items():
                if n == name:
                    return v
        return None

    def walk(self):
        for c in self.children:
            yield c
            yield from c.walk()

    def all_text(self):
        return self.text + "".join(c.all_text() + c.tail for c in self.children)

    def is_entry(self):
        return is_el(self, "entry", "idx", "tei-ms")

    def entry_of(self):
        at = self.parent
        while at is not None:
            if at.is_entry():
                return at
            at = at.parent
        return None

    def outermost(self):
        return self.entry_of() is None

    def written(self):
        if self.prefix in ("idx", "tei-ms"):
            local = self.local.lower()
            if local in DROPPED_ANY or (self.prefix == "idx" and local in DROPPED_IDX):
                return False
        return self.local.lower() != "key"


def trim(value):
    return value.strip(" \t\r\n")


class Writer:
    """The stream: collapsed blanks, dictionary tags left out."""

    def __init__(self):
        self.out = "<body>"
        self.last_blank = True

    def text(self, t):
        for ch in t:
            if ch in " \t\r\n":
                if not self.last_blank:
                    self.out += " "
                self.last_blank = True
            else:
                self.out += ch
                self.last_blank = False

    def markup(self, m):
        self.out += m
        self.last_blank = False

    def write(self, node, hooks):
        hooks.start(node, len(self.out))
        if node.written():
            attrs = "".join(' %s="%s"' % ((p + ":" if p else "") + n, v)
                            for (p, n), v in node.attrs.items())
            name = (node.prefix + ":" if node.prefix else "") + node.local.lower()
            empty = not node.text and not node.children
            self.markup("<%s%s%s>" % (name, attrs, "/" if empty else ""))
        self.text(node.text)
        for c in node.children:
            self.write(c, hooks)
            self.text(c.tail)
        if node.written() and (node.text or node.children):
            self.markup("</%s>" % ((node.prefix + ":" if node.prefix else "") + node.local.lower()))
        hooks.close(node, len(self.out), self)


def trim_ranges(ranges, text, s):
    ranges = [r for r in ranges if r[0] is not None and r[1] is not None and r[0] < r[1]]
    if not ranges:
        return ranges
    in_tag, j, entered, k = False, 0, False, 0
    for b, ch in enumerate(text):
        at = s + b
        while j < len(ranges) and at >= ranges[j][1]:
            j += 1
            entered = False
        if ch == "<":
            in_tag = True
        if j < len(ranges) and at >= ranges[j][0]:
            if not entered:
                entered = True
                if k == 0:
                    ranges[j][0] = ranges[j - 1][1] if j > 0 else s
            k = 0
        elif not in_tag and ch not in " \t\r\n<>\xa0":
            k += 1
        if ch == ">":
            in_tag = False
    if k == 0 or not text:
        ranges[-1][1] = s + len(text)
    merged = [ranges[0]]
    for r in ranges[1:]:
        if r[0] == merged[-1][1]:
            merged[-1][1] = r[1]
        else:
            merged.append(r)
    return merged


class Builder:
    def __init__(self):
        self.indexes = {}      # name -> list of [label, tags]
        self.keys = {}         # name -> {label: [main labels]} (insertion ordered)
        self.excluded, self.compound = set(), set()
        self.open = {}         # entry node -> (index, main entry number, position, props)

    def index(self, name):
        return self.indexes.setdefault(name, [])

    def start(self, node, pos):
        if is_el(node, "exclude-keys", "idx") or is_el(node, "compound-keys", "idx"):
            words = {trim(w).lower() for w in (trim(node.attr("value") or "")).split(",")}
            (self.excluded if node.local.lower() == "exclude-keys" else self.compound).update(
                w for w in words if w)
        if node.is_entry():
            self.entry_start(node, pos)
        for entry, state in self.open.items():
            for short in state["shorts"]:
                if short[2] is node and short[0] is None:
                    short[0] = pos
            if node in state["subs"]:
                name = state["subs"][node]
                state["tags"].append("sub:%s=%d" % (name, pos - state["pos"]))

    def close(self, node, pos, writer):
        for state in self.open.values():
            for short in state["shorts"]:
                if short[2] is node:
                    short[1] = pos
        if node.is_entry() and node in self.open:
            state = self.open.pop(node)
            s = state["pos"]
            ranges = [[a, b] for a, b, _ in state["shorts"]]
            text = writer.out[s:pos]
            ranges = trim_ranges(ranges, text, s) if s < pos else [
                r for r in ranges if r[0] is not None and r[1] is not None and r[0] < r[1]]
            entry = self.index(state["index"])[state["main"]]
            for r in ranges:
                kind = "whole" if len(ranges) == 1 and r[1] - r[0] + 8 > pos - s else "short"
                entry[1].append("%s=%d+%d" % (kind, r[0] - s, r[1] - r[0]))
            for t in state["tags"]:
                entry[1].append(t)
            if state["script"]:
                entry[1].append("script=%d" % (pos - s))
        if node.is_entry() or is_el(node, "ext-subentry", "idx"):
            writer.last_blank = True

    def entry_start(self, node, pos):
        name = node.attr("name")
        if name is None:
            name = node.attr("type") or ""
        entries = self.index(name)
        items, first = [], None
        for n in node.walk():
            orth = is_el(n, "orth", "idx", "tei-ms")
            gram = is_el(n, "gramgrp", "idx", "tei-ms")
            if not (orth or gram) or n.entry_of() is not node:
                continue
            text = n.attr("value")
            if text is None:
                text = trim(n.attr("orth" if orth else "gramgrp") or "") or trim(n.all_text())
            if not text:
                continue
            if gram:
                items.append([text, None, n, True])
                continue
            entries.append([text, []])
            number = len(entries) - 1
            if trim(n.attr("format") or ""):
                entries[number][1].append("format")
            items.append([text, number, n, False])
            if first is None:
                first = len(items) - 1
        if first is None:
            return
        main = items[first][1]
        entries[main][1].insert(0, "@%d" % pos)
        for i, it in enumerate(items):
            if not it[3] and i != first:
                entries[it[1]][1].insert(0, "main=%s" % items[first][0])
        run_start, run_end, prev = first, first + 1, True
        for i, it in enumerate(items):
            if prev and not it[3]:
                run_start = i
            if not prev and it[3]:
                run_end = i
            if it[3]:
                for j in range(run_start, run_end):
                    if not items[j][3]:
                        entries[items[j][1]][1].append("gram=%s" % it[0])
            forms = next((v for (p, n), v in it[2].attrs.items() if n == "infl" and v), "")
            for form in (trim(f) for f in forms.split(",")):
                if not form:
                    continue
                tied = items[run_start] if it[3] else it
                if tied[3]:
                    continue
                entries.append([form, ["form=%s" % tied[0]]])
            prev = it[3]
        props = {w: 0 for w in RESERVED}
        state = {"index": name, "main": main, "pos": pos, "shorts": [], "subs": {}, "tags": [],
                 "script": False}
        # Keys.
        for n in node.walk():
            if not is_el(n, "key", "idx", "tei-ms") or n.entry_of() is not node:
                continue
            text = n.attr("value", prefixed_ok=False)
            if text is None:
                text = trim(n.attr("key") or "") or trim(n.all_text())
            if not text:
                continue
            kname = n.attr("name")
            if kname is None:
                kname = n.attr("type") or ""
            if props.setdefault(kname, 1) != 1:
                return
            keys = self.keys.setdefault(kname, {})
            if n.attr("each-word"):
                pending = ""
                for word in re.findall(r"[A-Za-z0-9]+", text):
                    word = word.lower()
                    if word in self.excluded:
                        pending = ""
                    elif word in self.compound:
                        pending += word + " "
                    else:
                        keys.setdefault(pending + word, []).append(items[first][0])
                        pending = ""
            else:
                keys.setdefault(text, []).append(items[first][0])
        for n in node.walk():
            if is_el(n, "short", "idx", "tei-ms") and n.entry_of() is node:
                state["shorts"].append([None, None, n])
        for n in node.walk():
            if not is_el(n, "subentry", "idx") or n.entry_of() is not node:
                continue
            sname = n.attr("name")
            if sname is None or props.setdefault(sname, 4) != 4:
                break
            state["subs"][n] = sname
        state["script"] = (node.attr("scriptable") or "").lower() == "yes"
        self.open[node] = state


RANKS = [("@", 0), ("main=", 1), ("form=", 2), ("gram=", 3), ("format", 4), ("sub:", 5),
         ("short=", 6), ("whole=", 6), ("script=", 7)]


def rank(tag):
    return next(r for prefix, r in RANKS if tag.startswith(prefix))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: v7dict.py FILE\n")
        return 2
    prefixes = {}
    for event, (prefix, uri) in ET.iterparse(sys.argv[1], events=["start-ns"]):
        prefixes[uri] = prefix
    root = ET.parse(sys.argv[1]).getroot()
    body = next(e for e in root.iter() if split_name(e.tag, prefixes)[1] == "body")
    top = Node(body, prefixes, None)
    writer, builder = Writer(), Builder()
    writer.text(top.text)
    for c in top.children:
        writer.write(c, builder)
        writer.text(c.tail)
    for name, entries in builder.indexes.items():
        print("index %s" % name)
        for label, tags in entries:
            print("  %s%s" % (label, "".join(" " + t for t in sorted(tags, key=rank))))
    for name, keys in builder.keys.items():
        print("keys %s" % name)
        for label, mains in keys.items():
            print("  %s -> %s" % (label, " ".join(mains)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
