#!/usr/bin/env python3
"""Checks the byte locations and maps of a parsed HTML file against its
bytes alone.

Usage: html_locations.py FILE LISTING START [FILE LISTING START ...]
  FILE     the markup bytes that were parsed
  LISTING  what `bookview web-dom FILE -start START` printed: per node
           INDEX DEPTH NAME X Y MAP [TEXT], tab-separated (MAP B:L,... or -;
           \\t \\n \\\\ escaped in names and texts)
  START    the parser start count the locations are counted from

Per node (the document itself excepted), from the bytes at X - START:
  - X <= Y, both inside the file;
  - an element's bytes at X open its tag (<NAME, any case, then a space,
    "/" or ">"); an element without a tag of its own (one the parser
    implied: html, head, body, tbody, ...) starts where its first
    descendant starts, or has no descendant (it then stands where the
    parser implied it);
  - an element's byte at Y closes a tag (">"), or Y is the last of its
    descendants' Y;
  - a comment's bytes at X open markup ("<!" or "<?"), its byte at Y is ">";
  - a text's bytes X..Y, with the markup the parser dropped taken out
    (outside raw-text elements), references decoded (outside raw-text
    elements) and CR LF and CR read as LF, are its text;
  - its map is ascending, inside X..Y, each entry longer than one byte and
    apart from the next, and the bytes add up: Y - X + 1 is the number of
    UTF-16 units plus the extra bytes (L - 1) of every entry.
Prints "ok NODES ELEMENTS TEXTS MAPPED" (summed over the files) and exits
0, or prints the first faults found in each file and exits 1.
"""
import html
import re
import sys

IMPLIED = {'HTML', 'HEAD', 'BODY', 'TBODY', 'COLGROUP', 'TR', 'P', 'LI', 'DD', 'DT', 'OPTION'}
RAW = {'SCRIPT', 'STYLE', 'XMP', 'IFRAME', 'NOEMBED', 'NOFRAMES', 'NOSCRIPT', 'PLAINTEXT'}
RCDATA = {'TEXTAREA', 'TITLE'}
TAG_END = b' \t\n\r\f/>'
MARKUP = re.compile(r'<!--.*?-->|</?[A-Za-z][^>]*>|<![^>]*>|<\?[^>]*>', re.S)
CDATA = re.compile(r'<!\[CDATA\[(.*?)(?:\]\]>|$)', re.S)


def unescape_field(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            out.append({'t': '\t', 'n': '\n', '\\': '\\'}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def utf16_units(text):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text)


class Node:
    def __init__(self, fields):
        self.index, self.depth = int(fields[0]), int(fields[1])
        self.name = unescape_field(fields[2])
        self.x, self.y = int(fields[3]), int(fields[4])
        self.map = [] if fields[5] == '-' else [tuple(int(v) for v in e.split(':'))
                                                 for e in fields[5].split(',')]
        self.text = unescape_field(fields[6]) if len(fields) > 6 else None
        self.parent = None
        self.descendants = []


def read_listing(path):
    nodes, stack = [], []
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            node = Node(fields)
            while stack and stack[-1].depth >= node.depth:
                stack.pop()
            node.parent = stack[-1] if stack else None
            for ancestor in stack:
                ancestor.descendants.append(node)
            stack.append(node)
            nodes.append(node)
    return nodes


def is_element(node):
    return node.text is None and not node.name.startswith('#') and node.depth > 0 and not (
        node.depth == 1 and node.name != 'HTML' and node.name.lower() == node.name and
        node.parent is not None and node.parent.name == '#document' and not node.descendants)


def decoded_text(raw, parent):
    text = raw.decode('utf-8', errors='replace')
    name = parent.name if parent else ''
    if name not in RAW and name not in RCDATA:
        # CDATA sections (in foreign content) stand as they are.
        pieces, at = [], 0
        for m in CDATA.finditer(text):
            pieces.append(html.unescape(MARKUP.sub('', text[at:m.start()])))
            pieces.append(m.group(1))
            at = m.end()
        pieces.append(html.unescape(MARKUP.sub('', text[at:])))
        text = ''.join(pieces)
    elif name in RCDATA:
        text = html.unescape(text)
    text = text.replace('\r\n', '\n').replace('\r', '\n').replace('\0', '')
    return text


def check(data, nodes, start):
    faults = []
    elements = texts = mapped = 0
    size = len(data)

    def fault(node, why):
        faults.append('node %d %s at %d..%d: %s' % (node.index, node.name, node.x, node.y, why))

    for node in nodes:
        if node.depth == 0:
            continue
        x, y = node.x - start, node.y - start
        if not (0 <= x <= y < size):
            fault(node, 'outside the file (%d bytes) or ending before it starts' % size)
            continue
        if node.text is not None:
            texts += 1
            text = decoded_text(data[x:y + 1], node.parent)
            if text != node.text:
                fault(node, 'bytes read %r, the text is %r' % (text, node.text))
            extra, last = 0, x - 1
            for b, length in node.map:
                if length < 2 or b - start <= last or b - start + length - 1 > y:
                    fault(node, 'map entry %d:%d out of order or place' % (b, length))
                    break
                last = b - start + length - 1
                extra += length - 1
            if utf16_units(node.text) + extra != y - x + 1:
                fault(node, 'map sums to %d bytes, the node spans %d' %
                      (utf16_units(node.text) + extra, y - x + 1))
            mapped += len(node.map)
        elif node.name == '#comment':
            if data[x:x + 2] not in (b'<!', b'<?') or data[y:y + 1] != b'>':
                fault(node, 'bytes %r do not hold a comment' % data[x:y + 1][:40])
        elif is_element(node):
            elements += 1
            name = node.name.encode('utf-8').lower()
            opens = data[x:x + 1] == b'<' and data[x + 1:x + 1 + len(name)].lower() == name and \
                data[x + 1 + len(name):x + 2 + len(name)] in [bytes([c]) for c in TAG_END]
            if not opens and node.name == 'IMG':  # the parser reads <image> as <img>
                opens = data[x:x + 6].lower() == b'<image'
            if not opens:
                first = node.descendants[0].x if node.descendants else None
                if node.name not in IMPLIED or (first is not None and first != node.x):
                    fault(node, 'bytes %r do not open its tag' % data[x:x + 20])
            last = max((d.y for d in node.descendants), default=None)
            if (opens or node.descendants) and data[y:y + 1] != b'>' and node.y != last:
                fault(node, 'byte at Y %r closes no tag and no descendant ends there' %
                      data[y:y + 1])
        if len(faults) >= 20:
            break
    return faults, elements, texts, mapped


def main():
    args = sys.argv[1:]
    if not args or len(args) % 3:
        sys.exit('usage: html_locations.py FILE LISTING START [FILE LISTING START ...]')
    totals, failed = [0, 0, 0, 0], False
    for at in range(0, len(args), 3):
        with open(args[at], 'rb') as f:
            data = f.read()
        nodes = read_listing(args[at + 1])
        faults, elements, texts, mapped = check(data, nodes, int(args[at + 2]))
        if faults:
            print('%s:\n  %s' % (args[at], '\n  '.join(faults)))
            failed = True
        for i, n in enumerate((len(nodes), elements, texts, mapped)):
            totals[i] += n
    if failed:
        sys.exit(1)
    print('ok %d %d %d %d' % tuple(totals))


if __name__ == '__main__':
    main()
