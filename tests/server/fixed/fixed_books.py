"""Small fixed-layout books written by the tests: an EPUB per fixture
(pre-paginated pages with the spine properties each test needs, one
stylesheet, one picture), converted to a version-8 book with bookdump's
tomeforge8, and the reader's driver requests over the harness."""

import json
import os
import struct
import subprocess
import urllib.parse
import zlib
import zipfile

BOOKDUMP = os.environ.get("BOOKDUMP", "")


def png_1x1():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(b"\x00\x80")) + chunk(b"IEND", b"")


def png_grey(width, height, grey):
    """An 8-bit grey PNG whose pixel (x, y) is grey(x, y)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(grey(x, y) for x in range(width)) for y in range(height))
    return b"\x89PNG\r\n\x1a\n" + \
        chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


# A dark picture (greys 40 to 139, no line of one colour) on a page of
# 300 x 400 with wide white margins: 150 x 150 at (75, 100).
CROP_PICTURE = png_grey(100, 100, lambda x, y: 40 + (x + y) // 2)
CROP_PAGE = ('<img src="crop.png" alt="" style="position:absolute;left:75px;top:100px;'
             'width:150px;height:150px"/>')


STYLE = ("body{margin:0}\n#p1 .a{color:red}\n#p2 .b{color:blue}\n"
         "/* a comment #p1{} */\n@media print{p{color:red}}\n")


def page_xhtml(n, extra=""):
    """Page n: its number, a dark bar as wide as the number says (a page
    shown in the wrong place or at the wrong size is plain to see) and the
    picture."""
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<html xmlns="http://www.w3.org/1999/xhtml"><head>'
            '<meta name="viewport" content="width=300, height=400"/>'
            '<title>Page %d</title><link rel="stylesheet" type="text/css" href="style.css"/>'
            '</head><body id="p%d" style="line-height:20px"><div id="a%d" class="a">Page %d</div>%s'
            '<div style="width:%dpx;height:120px;background:#404040"></div>'
            '<img src="pic.png" alt=""/></body></html>') % (n, n, n, n, extra, 40 + 20 * n)


class _Masks(dict):
    def __init__(self, byte):
        super().__init__()
        self.byte = byte

    def __missing__(self, length):
        self[length] = int.from_bytes(bytes([self.byte]) * length, "big")
        return self[length]


LOW_BITS, HIGH_BITS = _Masks(0x7F), _Masks(0x80)


def png_pixels(data):
    """(width, height, pixel(x, y) -> grey 0-255) of an 8-bit RGB or RGBA
    PNG, as the driver's "shot" sends it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at + 8 <= len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if name == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
            if depth != 8 or kind not in (2, 6):
                raise ValueError("unsupported PNG")
        elif name == b"IDAT":
            idat += body
        at += 12 + length
    step = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        if kind_of_filter == 2:
            # Each byte plus the one above, modulo 256, a row at a time:
            # the low seven bits add without carrying into the next byte.
            a, b = int.from_bytes(row, "big"), int.from_bytes(previous, "big")
            low, high = LOW_BITS[stride], HIGH_BITS[stride]
            total = ((a & low) + (b & low)) ^ ((a ^ b) & high)
            row = bytearray(total.to_bytes(stride, "big"))
            kind_of_filter = 0
        for i in range(stride if kind_of_filter else 0):
            a = row[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + a) & 255
            elif kind_of_filter == 2:
                row[i] = (row[i] + b) & 255
            elif kind_of_filter == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        previous = row

    def pixel(x, y):
        r = rows[y]
        return (r[x * step] + r[x * step + 1] + r[x * step + 2]) // 3
    return width, height, pixel


def write_epub(path, properties, meta=None, extras=None, second_style=False, bodies=None):
    """properties: per page, the itemref properties text or None for none;
    bodies: per page number, markup that replaces the whole page body (the
    book then also holds crop.png, the picture of CROP_PAGE)."""
    meta = meta or {}
    extras = extras or {}
    bodies = bodies or {}
    items, refs = [], []
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
        z.writestr("META-INF/container.xml",
                   '<?xml version="1.0"?><container version="1.0" '
                   'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                   '<rootfile full-path="OPS/content.opf" '
                   'media-type="application/oebps-package+xml"/></rootfiles></container>')
        z.writestr("OPS/style.css", STYLE)
        z.writestr("OPS/other.css", "p{color:green}\n")
        z.writestr("OPS/pic.png", png_1x1())
        if bodies:
            z.writestr("OPS/crop.png", CROP_PICTURE)
        for n, prop in enumerate(properties):
            body = extras.get(n, "")
            text = page_xhtml(n, body)
            if body == PICTURE_ONLY:
                # Nothing but the picture: the page's number and bar go.
                start = text.index('<div id="a%d"' % n)
                text = text[:start] + text[text.index('<img src="pic.png"'):]
            if n in bodies:
                start = text.index('<div id="a%d"' % n)
                text = text[:start] + bodies[n] + "</body></html>"
            if second_style and n == len(properties) - 1:
                text = text.replace('href="style.css"', 'href="other.css"')
            z.writestr("OPS/p%d.xhtml" % n, text)
            items.append('<item id="p%d" href="p%d.xhtml" media-type="application/xhtml+xml"/>'
                         % (n, n))
            refs.append('<itemref idref="p%d"%s/>' % (
                n, "" if prop is None else ' properties="%s"' % prop))
        metas = "".join('<meta name="%s" content="%s"/>' % kv for kv in
                        [("fixed-layout", "true")] + sorted(meta.items()))
        z.writestr("OPS/content.opf",
                   '<?xml version="1.0" encoding="utf-8"?>'
                   '<package xmlns="http://www.idpf.org/2007/opf" version="3.0" '
                   'unique-identifier="uid"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
                   '<dc:identifier id="uid">fixture-%s</dc:identifier><dc:title>%s</dc:title>'
                   '<dc:language>en</dc:language>%s</metadata><manifest>'
                   '<item id="css" href="style.css" media-type="text/css"/>'
                   '<item id="css2" href="other.css" media-type="text/css"/>'
                   '<item id="pic" href="pic.png" media-type="image/png"/>%s%s</manifest>'
                   '<spine>%s</spine></package>' % (
                       os.path.basename(path), os.path.basename(path), metas,
                       '<item id="crop" href="crop.png" media-type="image/png"/>' if bodies else "",
                       "".join(items), "".join(refs)))


# Spine properties of the spreads fixture, one per page (None: no entry).
SPREADS = [
    "page-spread-right",                 # 0: its partner would be -1
    "page-spread-left",                  # 1: pairs with 2 left to right
    "page-spread-right",                 # 2
    "layout-blank page-spread-left",     # 3: blank
    "page-spread-right",                 # 4
    "facing-page-left",                  # 5: 6 names the same side
    "facing-page-left",                  # 6
    "rendition:layout-pre-paginated",    # 7: no side
    "layout-blank",                      # 8: blank
    None,                                # 9: no properties at all
    "page-spread-left",                  # 10: partner 11 has no side: accepted
    "rendition:layout-pre-paginated",    # 11
    "page-spread-right",                 # 12
]


# A comic page's magnifiable regions over its 300 x 400 page, in markup
# order: (ordinal, left, top, width, height). Sorted by ordinal they are 1,
# 2, 3, 7: the region of ordinal 3 is the third, that of ordinal 7 the
# fourth.
COMIC_REGIONS = [(3, 0, 0, 150, 100), (1, 150, 0, 150, 100), (7, 0, 100, 300, 100),
                 (2, 0, 200, 300, 100)]


def comic_page():
    """The regions (framed anchors over each panel), their sources and their
    targets: the target of 3 is empty (it gets its source's markup), the
    others hold their own."""
    out = []
    for n, left, top, width, height in COMIC_REGIONS:
        # Each panel a grey of its own inside a black frame: a view shown
        # in the wrong place differs in every part of the page.
        out.append('<div><a class="app-nrvn-magnify" style="position:absolute;display:block;'
                   'box-sizing:border-box;border:3px solid #000;background:#%02x%02x%02x;'
                   'left:%dpx;top:%dpx;width:%dpx;height:%dpx" data-app-nrvn-magnify=\''
                   '{"targetId":"t-%d","sourceId":"s-%d","ordinal":%d}\'></a></div>'
                   % ((250 - 25 * n,) * 3 + (left, top, width, height, n, n, n)))
    for n, _, _, _, _ in COMIC_REGIONS:
        out.append('<div id="s-%d"><p>Small %d</p></div>' % (n, n))
        out.append('<div id="t-%d" style="display:none">%s</div>'
                   % (n, "" if n == 3 else "<p>Big %d</p>" % n))
    return "".join(out)


# An extra that makes a page one picture and nothing else.
PICTURE_ONLY = "<!-- picture only -->"


# The team-written books, by name: write_epub's arguments.
FIXTURES = {
    "spreads": dict(properties=SPREADS, meta={"region-mag": "true"},
                    extras={2: '<div id="r">x</div><div id="r">y</div><div id="s">z</div>'
                               '<div id="r">w</div>'}),
    "blankfirst": dict(properties=["layout-blank", "layout-blank", "page-spread-left",
                                   "page-spread-right"]),
    "children": dict(properties=["page-spread-left", "page-spread-right"],
                     meta={"book-type": "children", "original-resolution": "1024x768"}),
    "comic": dict(properties=["rendition:layout-pre-paginated"] * 3,
                  meta={"region-mag": "true"}, extras={0: comic_page(), 1: comic_page()}),
    "picture": dict(properties=["rendition:layout-pre-paginated"] * 2,
                    extras={0: PICTURE_ONLY}),
    # Page 0 one picture with wide margins, page 1 the same with text.
    "cropped": dict(properties=["rendition:layout-pre-paginated"] * 2,
                    bodies={0: CROP_PAGE, 1: "<p>Words</p>" + CROP_PAGE}),
    # An address outside the server: an alternate style sheet, which the
    # converter leaves as it stands and the view still requests.
    "outside": dict(properties=["rendition:layout-pre-paginated"],
                    extras={0: '<link rel="alternate stylesheet" href="http://192.0.2.7/x.css"/>'
                               '<div style="background:url(http://192.0.2.7/y.png)">'
                               '</div>'}),
}


def write_fixtures(folder):
    """Every team-written book converted in folder: name -> its path."""
    paths = {}
    for name, fixture in FIXTURES.items():
        epub = os.path.join(folder, name + ".epub")
        write_epub(epub, **fixture)
        paths[name] = convert(epub)
    return paths


def convert(epub):
    """The version-8 book of the EPUB, beside it."""
    target = os.path.splitext(epub)[0] + ".qxj3"
    run = subprocess.run([BOOKDUMP, "tomeforge8", epub, "-o", os.path.basename(target)],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if not os.path.exists(target):
        raise RuntimeError("conversion failed: " + run.stdout.decode("utf-8", "replace")[-2000:])
    return target


def skeleton_positions(book):
    """A byte position inside each skeleton (its first fragment's)."""
    out = subprocess.run([BOOKDUMP, "sdkskel", book], stdout=subprocess.PIPE).stdout.decode()
    positions = {}
    for line in out.splitlines():
        cells = line.split("\t")
        if cells[0] == "frag" and int(cells[3]) not in positions:
            positions[int(cells[3])] = int(cells[2])
    return positions


def spine_properties(book, count):
    """Each skeleton's "properties" text as the book keeps it, None when it
    has none."""
    args = ["%d:properties" % s for s in range(count)]
    out = subprocess.run([BOOKDUMP, "sdkmeta", book] + args,
                         stdout=subprocess.PIPE).stdout.decode()
    props = []
    for line in out.splitlines():
        cells = line.split("\t")
        props.append(cells[3] if cells[2] == "0" and len(cells) > 3 else None)
    return props


class Driver:
    """The reader's driver requests on one running server."""

    def __init__(self, server):
        self.server = server

    def call(self, op, **params):
        query = urllib.parse.urlencode(dict(op=op, **params))
        reply = self.server.request("/fixed/driver?" + query, timeout=60)
        if reply.status != 200:
            raise AssertionError("%s: status %d %s" % (op, reply.status, reply.text()[:300]))
        if op == "shot":
            return reply.body
        return json.loads(reply.text()) if op != "frame" else reply.text()

    def open(self, book, width, height, lock="", ltr=1, position=0):
        return self.call("open", book=book, width=width, height=height, lock=lock, ltr=ltr,
                         position=position)

    def resource(self, name, query=""):
        quoted = urllib.parse.quote(name, safe=":")
        return self.server.request("/fixed/resource/%s%s" % (quoted, query))
