#!/usr/bin/env python3
"""Writes the text records of version-7 books, independently of the C++ code.

As a module (used by book_writer.py):

    make_text_records(text, compression, trailing, encoding=None) -> dict
        text         the decoded text, bytes in the book's encoding
        compression  'none', 'palmdoc' or 'huffdic'
        trailing     dict of flags: multibyte, index, noncrossable (True to
                     write that trailing entry), and optionally encoding
        encoding     the book's code page (else trailing['encoding'], else
                     65001 when trailing['multibyte'] is set). UTF-8 books
                     (65001) end the text of every record with the multibyte
                     overlap and its count byte, whatever the flags say.
    returns
        records          text records as stored (compressed, with their
                         trailing entries)
        record_size      decoded bytes of every full text record (4096)
        huff             HUFF record then CDIC records ([] unless Huffdic)
        datp             length-table records ([] unless Huffdic)
        extra_data_flags flags word for record 0 offset 240
    Trailing entries other than the overlap are read from format version 6
    on: books of older versions must not ask for them.

As a program:

    book_writer_text.py --suite DIR
        writes the text sample books into DIR (through book_writer.py), for
        each NAME: NAME.pdb and NAME.txt (the text, byte for byte), and
        DIR/books.txt, one line per book: NAME VERSION ENCODING COMPRESSION.

Layouts (all numbers big-endian unless said otherwise):

Text record: [compressed text][overlap n bytes][count byte n]
    [entry of the highest flag bit] ... [entry of flag bit 1]
    The overlap (UTF-8 only): the continuation bytes of the character cut at
    the end of the record's text (also the first bytes of the next record).
    Each entry ends with its size (size bytes included), 7-bit groups most
    significant first, the first size byte with its high bit set.
    Entry of bit 1 (index position items): stop-bit head v (flags in bits
    0-2: 1 end present, 2 absolute entry v >> 3 then the index record, 4
    count byte; else v >> 4 is a delta, negative with bit 3), ...
    Entry of bit 2: stop-bit values, boundaries advance by value x 8.
    Stop-bit integers: 7-bit groups most significant first, high bit set on
    the last byte.

PalmDOC: tokens 00 and 09..7F literal; 01..08 that many literal bytes;
    80..BF with the next byte: back-reference, distance ((v >> 3) & 0x7FF),
    length (v & 7) + 3; C0..FF: a space and the byte XOR 0x80.

Huffdic: HUFF record: "HUFF", header length 24, offsets of the code table
    (u32 at 16) and the limit table (u32 at 20); code table: 256 u32
    little-endian for the top 8 bits of the window: bits 0-4 length, bit 7
    final, bits 8-31 the maximum value of that length; limit table: 32 pairs
    of u32 little-endian (minimum code, maximum value) for lengths 1..32.
    Codes are canonical with longer codes numerically smaller, so that a
    prefix of a longer code lies below the minimum code of each shorter
    length; the symbol of code c of length L is max(L) - c, where max(L) is
    the largest code of length L plus the index of its first symbol.
    CDIC records: "CDIC", header length 16, symbol count, index bits B; then
    u16 offsets of its 2^B entries (from the end of the header), each entry
    a u16 header (bit 15: literal; bits 0-14 length) and its bytes. Coded
    entries (bit 15 clear) hold Huffdic text of shorter symbols.
    Bit streams are padded with zero bits to a whole byte; every code is
    longer than 8 bits' worth of padding can complete, since there are more
    than 256 symbols.

DATP length table (Huffdic books): "DATP", header length 12, record count k,
    group shift s = 4, entry count N; the k running sums up to each record's
    end; the running sum before each group of 16 entries; N u16 lengths.
"""

import heapq
import os
import struct
import sys

RECORD_SIZE = 4096
UTF8 = 65001

FLAG_MULTIBYTE = 1
FLAG_INDEX = 2
FLAG_NONCROSSABLE = 4


# ---- Small codings ---------------------------------------------------------------


def stop_bit(value):
    """Forward stop-bit integer: groups most significant first, last byte
    marked with its high bit."""
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(value & 0x7F)
        value >>= 7
    groups.reverse()
    groups[-1] |= 0x80
    return bytes(groups)


def trailing_entry(payload):
    """payload followed by its size (the whole entry's), first size byte
    marked."""
    k = 1
    while len(payload) + k >= 1 << (7 * k):
        k += 1
    size = len(payload) + k
    groups = [(size >> (7 * i)) & 0x7F for i in reversed(range(k))]
    groups[0] |= 0x80
    return payload + bytes(groups)


# ---- PalmDOC ---------------------------------------------------------------------


def palmdoc_compress(data):
    out = bytearray()
    i = 0
    n = len(data)
    while i < n:
        best_length = 0
        best_distance = 0
        if i >= 1:
            for distance in range(1, min(i, 2047) + 1):
                length = 0
                while (length < 10 and i + length < n
                       and data[i + length] == data[i - distance + length]):
                    length += 1
                if length > best_length:
                    best_length, best_distance = length, distance
                    if length == 10:
                        break
        if best_length >= 3:
            v = 0x8000 | (best_distance << 3) | (best_length - 3)
            out += struct.pack(">H", v)
            i += best_length
            continue
        c = data[i]
        if c == 0x20 and i + 1 < n and 0x40 <= data[i + 1] <= 0x7F:
            out.append(data[i + 1] ^ 0x80)
            i += 2
        elif c == 0x00 or 0x09 <= c <= 0x7F:
            out.append(c)
            i += 1
        else:
            run = bytearray()
            while i < n and len(run) < 8 and (0x01 <= data[i] <= 0x08 or data[i] >= 0x80):
                run.append(data[i])
                i += 1
            out.append(len(run))
            out += run
    return bytes(out)


# ---- Huffdic ---------------------------------------------------------------------


class BitWriter:
    def __init__(self):
        self.value = 0
        self.bits = 0

    def put(self, code, length):
        self.value = (self.value << length) | code
        self.bits += length

    def bytes(self):
        pad = (8 - self.bits % 8) % 8
        return (self.value << pad).to_bytes((self.bits + pad) // 8, "big")


def _phrases(text, limit=80):
    words = {}
    for word in text.split(b" "):
        if 3 <= len(word) <= 40:
            words[word] = words.get(word, 0) + 1
    ranked = sorted(words.items(), key=lambda kv: (-kv[1] * len(kv[0]), kv[0]))
    return [w for w, _ in ranked[:limit]]


def _tokenize(data, phrases):
    """Greedy: the longest phrase (symbol id) at each position, else the
    byte's own symbol."""
    by_first = {}
    for sid, phrase in phrases:
        by_first.setdefault(phrase[0], []).append((sid, phrase))
    for entries in by_first.values():
        entries.sort(key=lambda e: -len(e[1]))
    tokens = []
    i = 0
    while i < len(data):
        for sid, phrase in by_first.get(data[i], []):
            if data.startswith(phrase, i):
                tokens.append(sid)
                i += len(phrase)
                break
        else:
            tokens.append(data[i])
            i += 1
    return tokens


def _code_lengths(freq):
    heap = [(f, sid, None) for sid, f in freq.items()]
    heapq.heapify(heap)
    parent = {}
    counter = max(freq) + 1
    while len(heap) > 1:
        f1, a, _ = heapq.heappop(heap)
        f2, b, _ = heapq.heappop(heap)
        parent[a] = counter
        parent[b] = counter
        heapq.heappush(heap, (f1 + f2, counter, None))
        counter += 1
    lengths = {}
    for sid in freq:
        length = 0
        node = sid
        while node in parent:
            node = parent[node]
            length += 1
        lengths[sid] = length
    if max(lengths.values()) > 32:
        raise ValueError("Huffman code longer than 32 bits")
    return lengths


class Huffdic:
    """Symbols 0..255 are the bytes; the others dictionary phrases, some of
    them coded with shorter symbols."""

    INDEX_BITS = 7

    def __init__(self, text):
        self.entries = {b: (True, bytes([b])) for b in range(256)}
        literal = _phrases(text)
        phrases = []
        sid = 256
        for word in literal:
            self.entries[sid] = (True, word)
            phrases.append((sid, word))
            sid += 1
        # Coded phrases: a word with the space after it, and two words in
        # a row, each coded with shorter symbols (nested entries).
        coded = [w + b" " for w in literal[:20]]
        coded += [literal[i] + b" " + literal[i + 1] for i in range(0, min(len(literal) - 1, 10))]
        self.coded = {}
        for phrase in sorted(set(coded), key=lambda p: (len(p), p)):
            shorter = [(s, p) for s, p in phrases if len(p) < len(phrase)]
            self.coded[sid] = _tokenize(phrase, shorter)
            self.entries[sid] = (False, phrase)
            phrases.append((sid, phrase))
            sid += 1
        self.phrases = phrases

    def build(self, chunks):
        streams = [_tokenize(c, self.phrases) for c in chunks]
        freq = {s: 1 for s in self.entries}
        for tokens in streams + list(self.coded.values()):
            for t in tokens:
                freq[t] += 1
        lengths = _code_lengths(freq)
        self._assign(lengths)
        records = [self._encode(tokens) for tokens in streams]
        return records, [self._huff_record()] + self._cdic_records()

    def _assign(self, lengths):
        order = sorted(self.entries, key=lambda s: (lengths[s], s))
        self.index = {s: i for i, s in enumerate(order)}
        self.order = order
        count = {}
        base = {}
        for i, s in enumerate(order):
            count[lengths[s]] = count.get(lengths[s], 0) + 1
            base.setdefault(lengths[s], i)
        longest = max(count)
        self.min_code = [0] * 33
        self.max_value = [0] * 33
        self.code = {}
        next_code = 0
        for length in range(longest, 0, -1):
            start = next_code
            n = count.get(length, 0)
            self.min_code[length] = start
            if n:
                top = start + n - 1
                self.max_value[length] = top + base[length]
                for j in range(n):
                    s = order[base[length] + j]
                    self.code[s] = (top - j, length)
            next_code = (start + n + 1) // 2
        if next_code != 1:
            raise ValueError("Huffman code not complete")
        self.lengths = lengths

    def _encode(self, tokens):
        w = BitWriter()
        for t in tokens:
            w.put(*self.code[t])
        return w.bytes()

    def _huff_record(self):
        table = []
        for prefix in range(256):
            entry = None
            for length in range(1, 9):
                value = prefix >> (8 - length)
                n = sum(1 for s in self.order if self.lengths[s] == length)
                if n and self.min_code[length] <= value < self.min_code[length] + n:
                    entry = length | 0x80 | (self.max_value[length] << 8)
                    break
            if entry is None:
                shortest = min(l for (c, l) in self.code.values() if l > 8 and c >> (l - 8) == prefix)
                entry = shortest
            table.append(entry)
        limits = []
        for length in range(1, 33):
            limits += [self.min_code[length], self.max_value[length]]
        head = b"HUFF" + struct.pack(">IIIII", 24, 0, 0, 24, 24 + 1024)
        return head + struct.pack("<256I", *table) + struct.pack("<64I", *limits)

    def _cdic_records(self):
        per = 1 << self.INDEX_BITS
        records = []
        for first in range(0, len(self.order), per):
            symbols = self.order[first:first + per]
            offsets = b""
            body = b""
            for s in symbols:
                literal, phrase = self.entries[s]
                data = phrase if literal else self._encode(self.coded[s])
                offsets += struct.pack(">H", 2 * len(symbols) + len(body))
                body += struct.pack(">H", (0x8000 if literal else 0) | len(data)) + data
            head = b"CDIC" + struct.pack(">III", 16, len(self.order), self.INDEX_BITS)
            records.append(head + offsets + body)
        return records


# ---- Length tables (DATP) --------------------------------------------------------


def datp_records(values, shift=4):
    group = 1 << shift
    header = 12
    per = ((61440 - header) * group) // (2 * group + 4)
    per = (per + group - 1) // group * group
    k = (len(values) + per - 1) // per
    records = []
    sums = []
    running = 0
    for r in range(k):
        chunk = values[r * per:(r + 1) * per]
        groups = []
        for i, v in enumerate(chunk):
            if i % group == 0:
                groups.append(running)
            running += v
        sums.append(running)
        head = b"DATP" + struct.pack(">IBBH", header, k, shift, len(chunk))
        first_level = b"\0" * (4 * k) if r == 0 else b""
        body = (first_level + struct.pack(">%dI" % len(groups), *groups)
                + struct.pack(">%dH" % len(chunk), *chunk))
        record = head + body + (b"" if r == 0 else b"\0" * (4 * k))
        records.append(record + b"\0" * ((4 - len(record) % 4) % 4))
    first = bytearray(records[0])
    struct.pack_into(">%dI" % k, first, header, *sums)
    records[0] = bytes(first)
    return records


# ---- Text records ----------------------------------------------------------------


def _utf8_overlap(text, end):
    """Continuation bytes after end that complete the character cut there."""
    for back in range(1, 4):
        at = end - back
        if at < 0:
            break
        c = text[at]
        if c & 0xC0 == 0x80:
            continue
        need = 3 if c >= 0xF0 else 2 if c >= 0xE0 else 1
        if c < 0xC0:
            return b""
        missing = (need + 1) - back
        return text[end:end + missing] if missing > 0 else b""
    return b""


def _index_items(record_number, size):
    items = stop_bit((record_number << 3) | 2 | 4 | 1) + stop_bit(3) + bytes([2])
    items += stop_bit(size // 2)
    items += stop_bit((1 << 4) | 1) + stop_bit(size)
    return items


def _noncrossable_items(size):
    return stop_bit(size // 16) + stop_bit(size // 16)


def make_text_records(text, compression, trailing, encoding=None):
    trailing = trailing or {}
    if encoding is None:
        encoding = trailing.get("encoding", UTF8 if trailing.get("multibyte") else None)
    flags = 0
    if trailing.get("multibyte"):
        flags |= FLAG_MULTIBYTE
    if trailing.get("index"):
        flags |= FLAG_INDEX
    if trailing.get("noncrossable"):
        flags |= FLAG_NONCROSSABLE
    chunks = [text[i:i + RECORD_SIZE] for i in range(0, len(text), RECORD_SIZE)] or [b""]
    huff = []
    datp = []
    if compression == "none":
        bodies = list(chunks)
    elif compression == "palmdoc":
        bodies = [palmdoc_compress(c) for c in chunks]
    elif compression == "huffdic":
        bodies, huff = Huffdic(text).build(chunks)
        datp = datp_records([len(c) for c in chunks])
    else:
        raise ValueError("unknown compression %r" % compression)
    records = []
    for number, body in enumerate(bodies):
        record = body
        if encoding == UTF8:
            overlap = _utf8_overlap(text, (number + 1) * RECORD_SIZE) \
                if (number + 1) * RECORD_SIZE < len(text) else b""
            record += overlap + bytes([len(overlap)])
        size = len(chunks[number])
        if flags & FLAG_NONCROSSABLE:
            record += trailing_entry(_noncrossable_items(size))
        if flags & FLAG_INDEX:
            record += trailing_entry(_index_items(number, size))
        records.append(record)
    return {"records": records, "record_size": RECORD_SIZE, "huff": huff, "datp": datp,
            "extra_data_flags": flags}


# ---- Sample books ----------------------------------------------------------------


def sample_text(encoding, size):
    if encoding == UTF8:
        words = ["caf\u00e9", "na\u00efve", "\u00fcber", "\u2014", "\u65e5\u672c",
                 "\U0001F600", "text", "words", "reading", "chapter"]
    else:
        words = ["caf\u00e9", "na\u00efve", "\u00fcber", "\u20ac", "\u201cquoted\u201d",
                 "text", "words", "reading", "chapter", "\u2026"]
    parts = ["<html><head><title>T</title></head><body>"]
    i = 0
    while sum(len(p) for p in parts) < size:
        parts.append("<p>%s %s and %s, %d.</p>\n" % (words[i % len(words)],
                                                    words[(i * 3) % len(words)],
                                                    words[(i * 7) % len(words)], i))
        i += 1
    parts.append("</body></html>")
    return "".join(parts).encode("utf-8" if encoding == UTF8 else "cp1252")


def suite():
    """(name, version, encoding, compression, trailing flags)."""
    m, x, c = "multibyte", "index", "noncrossable"
    return [
        ("v2_none_1252", 2, 1252, "none", ()),
        ("v2_palmdoc_utf8", 2, UTF8, "palmdoc", ()),
        ("v3_none_utf8", 3, UTF8, "none", ()),
        ("v3_palmdoc_1252", 3, 1252, "palmdoc", ()),
        ("v3_huffdic_utf8", 3, UTF8, "huffdic", ()),
        ("v4_huffdic_1252", 4, 1252, "huffdic", ()),
        ("v5_palmdoc_utf8", 5, UTF8, "palmdoc", ()),
        ("v6_none_utf8_multibyte_index", 6, UTF8, "none", (m, x)),
        ("v6_huffdic_utf8_multibyte", 6, UTF8, "huffdic", (m,)),
        ("v7_palmdoc_utf8_index", 7, UTF8, "palmdoc", (x,)),
        ("v7_huffdic_1252_index", 7, 1252, "huffdic", (x,)),
        ("v8_none_1252_index_noncrossable", 8, 1252, "none", (x, c)),
        ("v8_palmdoc_utf8_all", 8, UTF8, "palmdoc", (m, x, c)),
        ("v8_huffdic_utf8_all", 8, UTF8, "huffdic", (m, x, c)),
    ]


def write_suite(directory):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import book_writer
    os.makedirs(directory, exist_ok=True)
    manifest = []
    for name, version, encoding, compression, flags in suite():
        text = sample_text(encoding, 9000 + 1501 * version)
        trailing = {flag: True for flag in flags}
        trailing["encoding"] = encoding
        book = book_writer.make_book(text, version, encoding, compression, items=None,
                                     title=name.encode(), trailing=trailing, name=name.encode())
        with open(os.path.join(directory, name + ".pdb"), "wb") as out:
            out.write(book)
        with open(os.path.join(directory, name + ".txt"), "wb") as out:
            out.write(text)
        manifest.append("%s %d %d %s" % (name, version, encoding, compression))
    with open(os.path.join(directory, "books.txt"), "w") as out:
        out.write("\n".join(manifest) + "\n")


def main(argv):
    if len(argv) == 3 and argv[1] == "--suite":
        write_suite(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
