#!/usr/bin/env python3
"""Checks the embedded package copy of a package document.

Usage: embedpkg.py OPF BLOCK [OPF BLOCK ...]

OPF is a package document, BLOCK what `bookdump spineres OPF BLOCK` wrote
(the copy, then zero bytes). With xml.etree the drop rules are applied to
the package's metadata and spine: Dublin Core items (dc namespace) directly
under metadata or dc-metadata, the converter's x-metadata items, meta
elements with a layout name, skelid attributes of itemrefs and the content
of language elements go; blank text goes and other text is trimmed. The
elements (by local name), attributes and texts left, in document order,
must be those of the copy. Prints "ok ELEMENTS" per pair, or "FAIL ..."; exits 0 when
every pair is ok, else 1.
"""
import re
import sys
import xml.etree.ElementTree as ET

DC = {n.lower() for n in ['Title', 'Language', 'Identifier', 'scheme', 'ISBN', 'Creator', 'Date',
                          'Publisher', 'Subject', 'BASICCode', 'Contributor', 'Rights',
                          'Description', 'Type', 'Source']}
XMETA = {n.lower() for n in ['DatabaseName', 'DictionaryInLanguage', 'DictionaryOutLanguage',
                             'DefaultLookupIndex', 'DefaultLookupKey', 'DictionaryVeryShortName',
                             'Imprint', 'Review', 'EmbeddedCover', 'Adult', 'SRP', 'Currency',
                             'HasReplicaView']}
META = {n.lower() for n in ['fixed-layout', 'book-type', 'orientation-lock', 'original-resolution',
                            'zero-gutter', 'zero-margin', 'RegionMagnification', 'region-mag',
                            'page-progression-direction', 'primary-writing-mode',
                            'override-brevel-fonts']}
DC_URI = 'http://purl.org/dc/elements/1.1/'


def local(tag):
    return tag.split('}')[-1].lower()


def uri(tag):
    return tag[1:].split('}')[0] if tag.startswith('{') else ''


def attributes(element, drop_skelid):
    out = []
    for key, value in element.attrib.items():
        if drop_skelid and local(key) == 'skelid':
            continue
        out.append((key, value.strip()))
    return sorted(out)


def flatten(element, parent, out, source):
    """Appends (tag, attributes, text) of element and its kept descendants."""
    name = local(element.tag)
    if source:
        if parent in ('metadata', 'dc-metadata') and uri(element.tag) == DC_URI and name in DC:
            return
        if parent == 'x-metadata' and name in XMETA:
            return
        if name == 'meta' and element.get('name', '').lower() in META:
            return
    text = (element.text or '').strip()
    if source and name == 'language':
        text = ''
    # Local names: the spine copy stands beside the metadata copy, outside
    # the default namespace the package element declared.
    out.append((name, attributes(element, source and name == 'itemref'), text))
    for child in element:
        flatten(child, name, out, source)


def main(argv):
    if len(argv) < 3 or len(argv) % 2 == 0:
        print(__doc__)
        return 2
    result = 0
    for i in range(1, len(argv), 2):
        if check(argv[i], argv[i + 1]) != 0:
            result = 1
    return result


def check(opf, block_path):
    try:
        package = ET.parse(opf).getroot()
    except ET.ParseError as e:
        print('FAIL %s does not parse: %s' % (opf, e))
        return 1
    if local(package.tag) != 'package':
        print('FAIL no package element')
        return 1
    want = []
    for part in ('metadata', 'spine'):
        node = next((c for c in package if local(c.tag) == part), None)
        if node is None:
            continue
        items = []
        flatten(node, 'package', items, True)
        # The copy's own element carries its attributes only (namespace
        # declarations aside), its children as above.
        want += [(items[0][0], None, items[0][2])] + items[1:]
    with open(block_path, 'rb') as f:
        block = f.read().rstrip(b'\0').decode('utf-8')
    block = re.sub(r'^\s*<\?xml[^>]*\?>', '', block)
    copy = ET.fromstring('<copy>' + block + '</copy>')
    got = []
    for node in copy:
        items = []
        flatten(node, 'copy', items, False)
        got += [(items[0][0], None, items[0][2])] + items[1:]
    if [w[0] for w in want] != [g[0] for g in got]:
        print('FAIL elements differ:\n  want %r\n  got  %r' % ([w[0] for w in want],
                                                             [g[0] for g in got]))
        return 1
    for w, g in zip(want, got):
        if w[1] is not None and w[1] != g[1]:
            print('FAIL attributes of %s differ: want %r got %r' % (w[0], w[1], g[1]))
            return 1
        if w[2] != g[2]:
            print('FAIL text of %s differs: want %r got %r' % (w[0], w[2], g[2]))
            return 1
    print('ok %d' % len(got))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
