#!/usr/bin/env python3
"""Line-breaking and punctuation rules of the book languages, kept apart from
the C++ tables so that the two can be checked against each other.

Prints, for every code point that a rule names and for its two neighbours, one
line per language kind:

  KIND CODEPOINT START END HANG COLLAPSE PUNCT WESTERN

KIND is neutral, english, japanese or chinese; CODEPOINT four or more hex
digits; START, END and HANG 1 or 0 (may start a line, may end a line, hangs);
COLLAPSE 0 to 3; PUNCT and WESTERN the Chinese punctuation test and its
western-closing flag (0 for the other kinds).

With --check-lines KIND BOXES DOM it checks a laid-out file instead: BOXES is
what bookview web-boxes printed, DOM what bookview web-dom printed for the
same file. Text boxes are grouped into lines by their overlap across the
block axis (columns in vertical text, rows in horizontal text; ruby
annotations left out), and no line may start with a character KIND refuses
at a line start nor end with one it refuses at a line end. Prints "checked N
lines" and exits 0, or prints each offending line and exits 1.
"""
import sys


def cps(*items):
    """Code points from ints and (first, last) pairs."""
    out = set()
    for item in items:
        if isinstance(item, tuple):
            out.update(range(item[0], item[1] + 1))
        else:
            out.add(item)
    return frozenset(out)


CJK_NO_START = cps(
    0x21, 0x25, 0x29, 0x2C, 0x2E, (0x3A, 0x3B), 0x3F, 0x5D, 0x7D, 0xA2, 0xB0, 0xB7, 0xBB,
    0x2010, 0x2013, 0x2019, 0x201D, 0x2030, (0x2032, 0x2033), 0x203C, (0x2047, 0x2049),
    0x2103, 0x2113, 0x2986, (0x3000, 0x3002), 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3017, 0x3019, (0x301B, 0x301C), 0x301F, 0x30A0, 0x30FB, 0x33CB, 0xFF01,
    0xFF05, 0xFF09, (0xFF1A, 0xFF1B), 0xFF1F, 0xFF3D, 0xFF5D, 0xFFE0)
JA_NO_START = CJK_NO_START | cps(
    0x3005, 0x3035, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, (0x3095, 0x3096), (0x309D, 0x309E), 0x30A1, 0x30A3, 0x30A5, 0x30A7,
    0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, (0x30F5, 0x30F6), (0x30FC, 0x30FE),
    (0x31F0, 0x31FF))
ZH_NO_START = CJK_NO_START | cps(0xFF0C, 0xFF0E)

CJK_NO_END = cps(
    (0x23, 0x24), 0x28, 0x5B, 0x7B, 0xA3, 0xA5, 0xAB, 0x2018, 0x201C, 0x20AC, 0x2116, 0x2985,
    0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D,
    (0xFF03, 0xFF04), 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5)
JA_NO_END = CJK_NO_END | cps(0x3033, 0x3034)

CJK_HANG = cps((0x3000, 0x3002))
ZH_HANG = CJK_HANG | cps(
    0xB7, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301F,
    0xFF0C, 0xFF0E)

JA_COLLAPSE = {
    1: cps((0x3001, 0x3002), 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019,
           0x301F, 0xFF09, 0xFF3D, 0xFF5D),
    2: cps(0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301D, 0xFF08,
           0xFF3B, 0xFF5B),
}
ZH_COLLAPSE = {
    1: cps(0x2019, 0x201D, 0x2986, (0x3001, 0x3002), 0x3009, 0x300B, 0x300D, 0x300F, 0x3015,
           0x3019, 0x301B, 0x301F, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, (0xFF1A, 0xFF1B), 0xFF1F,
           0xFF3D, 0xFF5D),
    2: cps(0x2018, 0x201C, 0x2985, 0x3008, 0x300A, 0x300C, 0x300E, 0x3014, 0x3018, 0x301A,
           0x301D, 0xFF08, 0xFF3B, 0xFF5B),
    3: cps(0xB7, 0x2010, 0x30FB),
}

ZH_PUNCT = cps(
    0x21, 0x22, 0x28, 0x29, 0x2C, 0x2E, (0x3A, 0x3B), 0x3F, 0x5B, 0x5D, 0x7B, 0x7D, 0xAB, 0xB7,
    0xBB, 0x2010, 0x2013, (0x2018, 0x2019), (0x201C, 0x201D), 0x203C, (0x2047, 0x2049),
    (0x2985, 0x2986), (0x3001, 0x3002), (0x3008, 0x3011), (0x3014, 0x301D), 0x301F, 0x30A0,
    0x30FB, 0xFF01, (0xFF08, 0xFF09), 0xFF0C, 0xFF0E, (0xFF1A, 0xFF1B), 0xFF1F, 0xFF3B, 0xFF3D,
    0xFF5B, 0xFF5D)
ZH_WESTERN = cps(0x21, 0x29, 0x2C, 0x2E, (0x3A, 0x3B), 0x3F, 0x5D, 0x7D, 0xBB, 0x203C)

NO_CP = frozenset()
KINDS = {
    # kind: (no start, no end, hanging, collapse table, Chinese punctuation)
    "neutral": (NO_CP, NO_CP, NO_CP, {}, False),
    "english": (NO_CP, NO_CP, NO_CP, {}, False),
    "japanese": (JA_NO_START, JA_NO_END, CJK_HANG, JA_COLLAPSE, False),
    "chinese": (ZH_NO_START, CJK_NO_END, ZH_HANG, ZH_COLLAPSE, True),
}


def listed():
    """Every named code point and its two neighbours, ascending."""
    named = set()
    for table in (JA_NO_START, ZH_NO_START, JA_NO_END, ZH_HANG, ZH_PUNCT, ZH_WESTERN):
        named |= table
    for table in list(JA_COLLAPSE.values()) + list(ZH_COLLAPSE.values()):
        named |= table
    out = set()
    for cp in named:
        out.update((cp - 1, cp, cp + 1))
    return sorted(cp for cp in out if cp >= 0)


def row(kind, cp):
    no_start, no_end, hang, collapse, chinese = KINDS[kind]
    k = next((value for value, table in collapse.items() if cp in table), 0)
    punct = int(chinese and cp in ZH_PUNCT)
    western = int(chinese and cp in ZH_WESTERN)
    return "%s %04X %d %d %d %d %d %d" % (kind, cp, cp not in no_start, cp not in no_end,
                                          cp in hang, k, punct, western)


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "t": "\t", "r": "\r"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def dom_texts(path):
    """Node index -> UTF-16 text, for the text nodes outside ruby annotations."""
    texts, stack = {}, []
    with open(path, encoding="utf-8") as f:
        for record in f.read().split("\n"):
            fields = record.split("\t")
            if len(fields) < 6:
                continue
            index, depth, name = int(fields[0]), int(fields[1]), fields[2]
            del stack[depth:]
            stack.append(name)
            if name == "#text" and len(fields) >= 7 and not {"RT", "RP"} & set(stack):
                texts[index] = unescape(fields[6]).encode("utf-16-le")
    return texts


def laid_out_lines(boxes, texts):
    """(block start, block end, [(inline position, text)]) per line."""
    records = []
    with open(boxes, encoding="utf-8") as f:
        for record in f:
            fields = record.rstrip("\n").split("\t")
            if fields[0] != "line" or int(fields[1]) not in texts:
                continue
            index, start, length, x, y, w, h = map(int, fields[1:8])
            text = texts[index][2 * start:2 * (start + length)].decode("utf-16-le", "replace")
            records.append((x, y, w, h, text))
    vertical = sum(h > w for _, _, w, h, _ in records) * 2 > len(records)
    items = sorted(((x, x + w, y, t) if vertical else (y, y + h, x, t))
                   for x, y, w, h, t in records)
    lines = []
    for low, high, inline, text in items:
        if lines and low < lines[-1][1]:
            lines[-1][1] = max(lines[-1][1], high)
            lines[-1][2].append((inline, text))
        else:
            lines.append([low, high, [(inline, text)]])
    return lines


def check_lines(kind, boxes, dom):
    no_start, no_end = KINDS[kind][0], KINDS[kind][1]
    lines = laid_out_lines(boxes, dom_texts(dom))
    faults = 0
    for low, _, parts in lines:
        text = "".join(t for _, t in sorted(parts)).strip()
        if not text:
            continue
        first, last = ord(text[0]), ord(text[-1])
        if first in no_start or last in no_end:
            faults += 1
            print("line at %d: %s" % (low, text))
    if faults or not lines:
        print("%d of %d lines break a rule" % (faults, len(lines)))
        return 1
    print("checked %d lines" % len(lines))
    return 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--check-lines":
        return check_lines(*sys.argv[2:])
    for cp in listed():
        for kind in KINDS:
            print(row(kind, cp))
    return 0


if __name__ == "__main__":
    sys.exit(main())
