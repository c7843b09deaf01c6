#!/usr/bin/env python3
"""Tables of contents read with xml.etree, printed like bookdump.

Usage:
  nav.py nav FILE toc|landmarks   an EPUB 3 navigation document:
                                  DEPTH TYPE LABEL HREF per node, document order
  nav.py ncx FILE                 an NCX file: NAME DEPTH PARENT FIRST LAST LABEL
                                  SOURCE per entry, in the order the entries are
                                  written (by depth, then document order)
Tab-separated; backslash, tab and line feed written \\\\, \\t and \\n. A
navigation document that breaks the supported structure (a link without href,
a span without a nested list, an empty label) keeps the nodes read before the
break; nav prints "result 0" then, else "result 1".
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

EPUB_TYPE = '{http://www.idpf.org/2007/ops}type'
NCX = 'http://www.daisy.org/z3986/2005/ncx/'
IMAGES = ('gif', 'jpg', 'jpeg', 'bmp', 'png')


def field(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def local(tag):
    return tag.rsplit('}', 1)[-1].lower() if isinstance(tag, str) else ''


def namespace(tag):
    return tag[1:].split('}', 1)[0] if tag.startswith('{') else ''


def children(element, name):
    return [c for c in element if local(c.tag) == name]


def first(element, name):
    found = children(element, name)
    return found[0] if found else None


def fold(text):
    return re.sub(r'[ \t\r\n]+', ' ', text).strip(' \t\r\n')


def nav_type(value):
    value = value.strip(' \t\r\n').lower()
    return {'toc': 1, 'landmarks': 2}.get(value, 3)


def find_nav(element, wanted):
    for child in element:
        if local(child.tag) == 'nav' and EPUB_TYPE in child.attrib and \
                nav_type(child.attrib[EPUB_TYPE]) == wanted:
            return child
        found = find_nav(child, wanted)
        if found is not None:
            return found
    return None


def label_of(element):
    text = fold(''.join(element.itertext()))
    if not text and local(element.tag) == 'a':
        text = fold(element.get('title', ''))
    return text


class Broken(Exception):
    pass


def read_list(ol, landmarks, out, depth):
    """Appends [depth, type, label, href, children-start] rows; returns them."""
    for li in children(ol, 'li'):
        a, span, sub = first(li, 'a'), first(li, 'span'), first(li, 'ol')
        if landmarks:
            if a is None:
                continue
            if not label_of(a) or not a.get('href') or not a.get(EPUB_TYPE):
                raise Broken()
            for word in a.get(EPUB_TYPE, '').split(' '):
                word = word.strip(' \t\r\n').lower()
                if word:
                    out.append([depth, word, label_of(a), a.get('href', '')])
            continue
        if a is None and span is None:
            continue
        if span is not None and sub is None:
            raise Broken()
        label = label_of(a if a is not None else span)
        if not label or (a is not None and not a.get('href')):
            raise Broken()
        row = [depth, '', label, a.get('href', '') if a is not None else '']
        out.append(row)
        if sub is not None:
            start = len(out)
            read_list(sub, landmarks, out, depth + 1)
            if a is None:
                if len(out) == start:
                    raise Broken()
                row[3] = out[start][3]
    return out


def print_nav(path, which):
    document = ET.parse(path).getroot()
    landmarks = which == 'landmarks'
    nav = find_nav(document, 2 if landmarks else 1)
    rows = []
    result = 1
    if nav is not None:
        ol = first(nav, 'ol')
        try:
            if ol is None:
                raise Broken()
            read_list(ol, landmarks, rows, 0)
        except Broken:
            result = 0
    for depth, kind, label, href in rows:
        print('%d\t%s\t%s\t%s' % (depth, field(kind), field(label), field(href)))
    print('result\t%d' % result)


def is_ncx(element, name):
    return local(element.tag) == name.lower() and namespace(element.tag) in ('', NCX)


def print_ncx(path):
    root = ET.parse(path).getroot()
    points, targets = [], []

    def add(element, is_map, depth, parent):
        point = {'depth': depth, 'parent': parent, 'first': None, 'last': None, 'source': ''}
        if is_map or depth > 0:
            source = first(element, 'content').get('src')
            name = source.rsplit('/', 1)[-1]
            if '#' not in source and '.' in name and name.rsplit('.', 1)[1].lower() in IMAGES:
                source += '#NrvnAddedHtml'
            point['source'] = source
        text = first(first(element, 'navlabel'), 'text')
        label = ''.join(text.itertext()).strip(' \t\r\n')
        point['label'] = label if label else ' '
        target = points if is_map else targets
        point['sequence'] = len(target)
        target.append(point)
        if parent is not None:
            if parent['first'] is None:
                parent['first'] = point
            parent['last'] = point
        if is_map or depth == 0:
            for child in element:
                if is_ncx(child, 'navPoint' if is_map else 'navTarget'):
                    add(child, is_map, depth + 1, point)

    nav_map = first(root, 'navmap')
    if nav_map is not None:
        for child in nav_map:
            if is_ncx(child, 'navPoint'):
                add(child, True, 0, None)
    for child in root:
        if is_ncx(child, 'navList'):
            add(child, False, 0, None)
    n = max(len(points), len(targets))
    width = int(math.log(n) / math.log(16) + 1) if n else 1
    names = {}
    rows = []
    for prefix, items in (('', points), ('|', targets)):
        ordered = sorted(items, key=lambda p: (p['depth'], p['sequence']))
        for i, point in enumerate(ordered):
            names[id(point)] = prefix + ('%X' % i).rjust(width, '0')
            rows.append(point)
    name = lambda p: names[id(p)] if p is not None else '-'
    for point in rows:
        print('\t'.join([name(point), str(point['depth']), name(point['parent']),
                         name(point['first']), name(point['last']), field(point['label']),
                         field(point['source'])]))


def main():
    sys.stdout.reconfigure(encoding='utf-8')
    if sys.argv[1] == 'nav':
        print_nav(sys.argv[2], sys.argv[3])
    else:
        print_ncx(sys.argv[2])


if __name__ == '__main__':
    main()
