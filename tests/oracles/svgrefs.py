#!/usr/bin/env python3
"""Checks the SVG resources a conversion registered, on its own.

Usage: svgrefs.py OUTDIR < LINES

LINES are the lines `bookdump svgconv OUTDIR FILE...` prints; for every
"stream K NAME image/svg+xml BYTES" line the file OUTDIR/K is read with
xml.etree and checked:
  - it is XML whose root is an svg element in the SVG namespace;
  - every attribute named href (any namespace) is a "#" anchor, an internal
    URI ("brevel:"), the flow template (X repeated), an absolute URL with a
    scheme, or a relative reference the conversion leaves as written (a
    file that is neither an image, SVG, SVGZ nor CSS file);
  - every style element with text that is not blank holds it in a CDATA
    section (read from the raw bytes);
  - every xml-stylesheet instruction of type text/css names an internal URI
    or the template.
Prints "ok N" (N resources checked) or "FAIL K what" and exits 1.
"""
import re
import sys
import xml.etree.ElementTree as ET

SVG_NS = '{http://www.w3.org/2000/svg}'
CONVERTED = ('jpg', 'jpeg', 'png', 'gif', 'bmp', 'svg', 'svgz', 'css')


def local(name):
    return name.rsplit('}', 1)[-1].split(':')[-1]


def href_ok(value):
    v = value.strip()
    if v.startswith('#') or v.startswith('brevel:'):
        return True
    if re.fullmatch(r'X+(#.*)?', v):
        return True
    if re.match(r'^[A-Za-z][A-Za-z0-9+.-]*:', v):
        return True
    path = v.split('#', 1)[0].split('?', 1)[0]
    suffix = path.rsplit('.', 1)[-1].lower() if '.' in path.rsplit('/', 1)[-1] else ''
    return suffix not in CONVERTED


def check(k, data):
    root = ET.fromstring(data)
    if root.tag != SVG_NS + 'svg':
        return 'root is %s' % root.tag
    for element in root.iter():
        for name, value in element.attrib.items():
            if local(name) == 'href' and not href_ok(value):
                return 'href %r' % value
    text = data.decode('utf-8', 'replace')
    for m in re.finditer(r'<((?:\w+:)?style)\b[^>]*?(?<!/)>(.*?)</\1>', text, re.S):
        body = m.group(2)
        if body.strip() and not body.strip().startswith('<![CDATA['):
            return 'style text outside CDATA'
    for m in re.finditer(r'<\?xml-stylesheet([^?]*)\?>', text):
        attrs = m.group(1)
        if re.search(r'type\s*=\s*["\']text/css["\']', attrs):
            href = re.search(r'href\s*=\s*["\']([^"\']*)["\']', attrs)
            if href and not (href.group(1).startswith('brevel:') or
                             re.fullmatch(r'X+', href.group(1))):
                return 'style sheet %r' % href.group(1)
    return None


def main():
    if len(sys.argv) != 2:
        print('usage: svgrefs.py OUTDIR < LINES')
        return 2
    count = 0
    for line in sys.stdin:
        fields = line.rstrip('\n').split('\t')
        if len(fields) != 5 or fields[0] != 'stream' or fields[3] != 'image/svg+xml':
            continue
        k = fields[1]
        with open('%s/%s' % (sys.argv[1], k), 'rb') as f:
            data = f.read()
        try:
            fault = check(k, data)
        except ET.ParseError as e:
            fault = 'not XML: %s' % e
        if fault:
            print('FAIL %s %s' % (k, fault))
            return 1
        count += 1
    print('ok %d' % count)
    return 0


if __name__ == '__main__':
    sys.exit(main())
