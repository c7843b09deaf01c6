#!/usr/bin/env python3
"""Decodes the flow table and frameset records of a record database file,
independently of the C++ writer.

Usage: frames.py FILE [FLOWS]

Finds the FDST, FLIS and FCIS records of FILE by their magic (each group in
record order) and prints:
    flows N                     (FDST records present; N = FLOWS when given,
                                 else every pair of every record)
    flow I START END
    extended 0|1                (FCIS records present)
    end POSITION                (one per FCIS record)
    entry POSITION TREE         (one per FCIS table item, in order)
    entry POSITION flags=F TREE (extended records)
TREE: a frame is F<flow>/<flags>/<unit>/<breadth>/<name>; a frameset is
S (side by side) or V (stacked), then /<flags>/<unit>/<breadth>/<name> and
its children in parentheses, joined by ",". Flags are the written flag
word without the frameset bits 0x0001 and 0x0040; names are bytes with
anything outside 0x21-0x7e (and "/", ",", "(", ")", "\\") written \\xHH,
"-" for no name.

Layouts (big-endian):
  FDST: "FDST", u32 12, u32 c, c pairs (u32 start, u32 end)
  FLIS: "FLIS", u32 8, nodes: u16 flags, u16 unit, u32 breadth, u32 name
        offset (0xFFFFFFFF none; else u16 length + bytes at that offset of
        the record); flag 0x0001: a frameset, followed by u16 child count,
        u16 children size in 4-byte words, the children; 0x0040: stacked
  FCIS: "FCIS", u32 20, u32 B, u32 E, u32 extended; first record: R u32 end
        positions (R = number of FCIS records); E items (u32 position, u32
        body reference = record << B | offset); bodies: u32 FLIS reference
        (record << 16 | offset, records counted from the first FLIS), then
        for every frameset u16 count, u16 words, the children, for every
        frame u32 flow; extended: u32 entry flags
Anything that does not decode (a field past its record, a count or size
that does not match the layout) exits with status 1.
"""

import struct
import sys


class Bad(Exception):
    pass


def u16(rec, at):
    if at < 0 or at + 2 > len(rec):
        raise Bad("u16 past the record at %d" % at)
    return struct.unpack_from(">H", rec, at)[0]


def u32(rec, at):
    if at < 0 or at + 4 > len(rec):
        raise Bad("u32 past the record at %d" % at)
    return struct.unpack_from(">I", rec, at)[0]


def records_of(path):
    data = open(path, "rb").read()
    if len(data) < 78:
        raise Bad("short file")
    (count,) = struct.unpack_from(">H", data, 76)
    if 78 + 8 * count > len(data):
        raise Bad("record list past the end")
    offsets = [struct.unpack_from(">I", data, 78 + 8 * i)[0] for i in range(count)]
    out = []
    for i, start in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < count else len(data)
        if start > end or end > len(data):
            raise Bad("bad record offsets")
        out.append(data[start:end])
    return out


def name_text(rec, offset):
    if offset == 0xFFFFFFFF:
        return "-"
    length = u16(rec, offset)
    if offset + 2 + length > len(rec):
        raise Bad("name past the record")
    out = []
    for b in rec[offset + 2:offset + 2 + length]:
        if b < 0x21 or b > 0x7E or chr(b) in "/,()\\":
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b))
    return "".join(out)


def parse_node(rec, at, depth=0):
    """The FLIS node at `at`: (node, end). node = dict."""
    if depth > 5000:
        raise Bad("tree too deep")
    flags = u16(rec, at)
    node = {
        "flags": flags & ~0x0041,
        "unit": u16(rec, at + 2),
        "breadth": u32(rec, at + 4),
        "name": name_text(rec, u32(rec, at + 8)),
        "set": bool(flags & 0x0001),
        "side": not (flags & 0x0040),
        "children": [],
    }
    at += 12
    if not node["set"]:
        return node, at
    count = u16(rec, at)
    words = u16(rec, at + 2)
    at += 4
    start = at
    for _ in range(count):
        child, at = parse_node(rec, at, depth + 1)
        node["children"].append(child)
    if (at - start) != words * 4:
        raise Bad("children size %d words, found %d bytes" % (words, at - start))
    return node, at


def parse_body(rec, at, node):
    """Fills the flows of node's frames from the body at `at`; the end."""
    count = u16(rec, at)
    words = u16(rec, at + 2)
    at += 4
    start = at
    if count != len(node["children"]):
        raise Bad("body child count %d, layout %d" % (count, len(node["children"])))
    for child in node["children"]:
        if child["set"]:
            at = parse_body(rec, at, child)
        else:
            child["flow"] = u32(rec, at)
            at += 4
    if (at - start) != words * 4:
        raise Bad("body children size mismatch")
    return at


def tree_text(node):
    head = "%d/%d/%d/%s" % (node["flags"], node["unit"], node["breadth"], node["name"])
    if not node["set"]:
        flow = node.get("flow", 0xFFFFFFFF)
        return "F%d/%s" % (flow if flow < 0x80000000 else flow - 0x100000000, head)
    kids = ",".join(tree_text(c) for c in node["children"])
    return "%s/%s(%s)" % ("S" if node["side"] else "V", head, kids)


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: frames.py FILE [FLOWS]", file=sys.stderr)
        return 2
    records = records_of(sys.argv[1])
    fdst = [r for r in records if r[:4] == b"FDST"]
    flis = [r for r in records if r[:4] == b"FLIS"]
    fcis = [r for r in records if r[:4] == b"FCIS"]
    lines = []
    if fdst:
        pairs = []
        capacity = None
        for rec in fdst:
            if u32(rec, 4) != 12:
                raise Bad("FDST header length")
            c = u32(rec, 8)
            if capacity is not None and c != capacity:
                raise Bad("FDST capacity differs")
            capacity = c
            if 12 + 8 * c != len(rec):
                raise Bad("FDST size")
            for s in range(c):
                pairs.append((u32(rec, 12 + 8 * s), u32(rec, 16 + 8 * s)))
        n = int(sys.argv[2]) if len(sys.argv) == 3 else len(pairs)
        if n > len(pairs):
            raise Bad("fewer pairs than flows")
        if any(p != (0, 0) for p in pairs[n:]):
            raise Bad("slots behind the last flow are not zero")
        lines.append("flows %d" % n)
        for i in range(n):
            lines.append("flow %d %d %d" % (i, pairs[i][0], pairs[i][1]))
    for rec in flis:
        if u32(rec, 4) != 8 or len(rec) % 4:
            raise Bad("FLIS header or padding")
    if fcis:
        r = len(fcis)
        extended = None
        for k, rec in enumerate(fcis):
            if u32(rec, 4) != 20:
                raise Bad("FCIS header length")
            bits = u32(rec, 8)
            e = u32(rec, 12)
            ext = u32(rec, 16)
            if ext not in (0, 1) or (extended is not None and ext != extended):
                raise Bad("extended flag")
            if extended is None:
                extended = ext
                lines.append("extended %d" % ext)
                for i in range(r):
                    lines.append("end %d" % u32(rec, 20 + 4 * i))
            table = 20 + (4 * r if k == 0 else 0)
            for i in range(e):
                position = u32(rec, table + 8 * i)
                ref = u32(rec, table + 8 * i + 4)
                if ref >> bits != k:
                    raise Bad("body reference names another record")
                body = ref & ((1 << bits) - 1)
                flis_ref = u32(rec, body)
                fk, fo = flis_ref >> 16, flis_ref & 0xFFFF
                if fk >= len(flis):
                    raise Bad("FLIS reference past the records")
                node, _ = parse_node(flis[fk], fo)
                end = parse_body(rec, body + 4, node)
                if ext:
                    lines.append("entry %d flags=%d %s" % (position, u32(rec, end), tree_text(node)))
                else:
                    lines.append("entry %d %s" % (position, tree_text(node)))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Bad, OSError, ValueError) as error:
        print("frames.py: %s" % error, file=sys.stderr)
        sys.exit(1)
