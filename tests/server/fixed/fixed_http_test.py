"""The "/fixed" interface of the running foliolens over loopback HTTP: every
primitive's reply (headers in order, the page information and the page
image that "FixedLayoutReader_Element" and "FixedLayoutReader_Image"
place), the page information against the model of
tests/oracles/fixed_pages.py, the grey BMP of each dither mode as
ImageMagick reads it, the render signature, the refusals, the live
markup, hostile requests, and the close that saves the render cache and
stops the program, whose next run answers the same open from that cache.
One program start for the file, a second one after the close, and a short
one without a template page."""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "httpd"))
sys.path.insert(0, os.environ.get("ORACLES_DIR", os.path.join(HERE, "..", "..", "oracles")))

import fixed_books  # noqa: E402
import fixed_pages  # noqa: E402
import foliolens_harness as harness  # noqa: E402

SHARE = os.environ.get("FOLIOLENS_SHARE", os.path.join(HERE, "..", "..", "..", "share",
                                                       "foliolens"))
# Page 0 links to page 5 and to a web address.
LINKS = '<a href="p5.xhtml">five</a><a href="http://example.com/">out</a>'
BAD_BODY = re.compile(r"\[\d+\.\d{6}\] Bad Request \((.*)\)\Z", re.S)
TIMINGS = ["FixedLayoutReader_tCairoRender", "FixedLayoutReader_tImageProcess",
           "FixedLayoutReader_tResource"]
TAIL = TIMINGS + ["FixedLayoutReader_Status", "FixedLayoutReader_Duration",
                  "FixedLayoutReader_Memory"]
PAGE = ["FixedLayoutReader_Element", "FixedLayoutReader_Image"] + TAIL
CACHED = ["FixedLayoutReader_BookHash", "FixedLayoutReader_RenderSignature"] + PAGE
ERROR = ["FixedLayoutReader_ErrorID"] + TAIL
BAD = ["FixedLayoutReader_Status", "FixedLayoutReader_Duration"]

server = None
folder = None
book = None
positions = {}
bounds = {}


def skeleton_bounds(path):
    """skeleton -> (first byte of its first fragment, last byte of its last)."""
    out = subprocess.run([fixed_books.BOOKDUMP, "sdkskel", path],
                         stdout=subprocess.PIPE).stdout.decode()
    found = {}
    for line in out.splitlines():
        cells = line.split("\t")
        if cells[0] != "frag":
            continue
        position, skeleton, length = int(cells[2]), int(cells[3]), int(cells[5])
        first, last = found.get(skeleton, (position, position + length - 1))
        found[skeleton] = (min(first, position), max(last, position + length - 1))
    return found


def wait_ready(srv, seconds=60):
    """Polls with a close that no book is open for: 503 until the template
    page has loaded, then 200."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if srv.request("/fixed/close_uri").status == 200:
            return
        time.sleep(0.05)
    raise AssertionError("template page never loaded:\n" + srv.log_text()[-2000:])


def setUpModule():
    global server, folder, book, positions, bounds
    folder = tempfile.mkdtemp(prefix="fixed-http-")
    epub = os.path.join(folder, "pages.epub")
    fixed_books.write_epub(epub, fixed_books.SPREADS, extras={0: LINKS})
    book = fixed_books.convert(epub)
    positions = fixed_books.skeleton_positions(book)
    bounds = skeleton_bounds(book)
    server = harness.Server(width=1200, height=800, args=["--share-dir", SHARE],
                            folder=os.path.join(folder, "run"))
    wait_ready(server)


def tearDownModule():
    if server:
        server.stop()
    if folder:
        shutil.rmtree(folder, ignore_errors=True)


def get(primitive, srv=None, timeout=60, **params):
    query = urllib.parse.urlencode(params)
    return (srv or server).request("/fixed/%s%s" % (primitive, "?" + query if query else ""),
                                   timeout=timeout)


def fixed_headers(reply):
    return [name for name in reply.names() if name.startswith("FixedLayoutReader_")]


def open_book(srv=None, **params):
    settings = dict(uri=book, width=600, height=800, dither=0, lock="unlocked", ltr=1,
                    skip_cache=1)
    settings.update(params)
    return get("open_uri", srv, **settings)


def closes_at_once(port, count):
    """count close requests written back to back on their own connections,
    and their replies."""
    request = b"GET /fixed/close_uri HTTP/1.0\r\n\r\n"
    sockets = [socket.create_connection(("127.0.0.1", port), timeout=60) for _ in range(count)]
    try:
        for s in sockets:
            s.sendall(request)
        replies = []
        for s in sockets:
            data = b""
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
            head, _, body = data.partition(b"\r\n\r\n")
            lines = head.decode("iso-8859-1").split("\r\n")
            status = int(lines[0].split(" ")[1]) if data else 0
            headers = [tuple(p.strip() for p in line.split(":", 1)) for line in lines[1:]]
            replies.append(harness.Reply(status, headers, body))
        return replies
    finally:
        for s in sockets:
            s.close()


class FixedHttpTest(unittest.TestCase):
    def assert_page(self, reply, where, names=PAGE):
        """A page reply: its headers in order and the two parts filling the
        body; the page information as JSON and the image as a BMP."""
        self.assertEqual(reply.status, 200, where)
        self.assertEqual(fixed_headers(reply), names, where)
        n = int(reply.header("FixedLayoutReader_Element").split(" ")[1])
        m = int(reply.header("FixedLayoutReader_Image").split(" ")[1])
        self.assertEqual(reply.header("FixedLayoutReader_Element"), "0 %d" % n, where)
        self.assertEqual(reply.header("FixedLayoutReader_Image"), "%d %d" % (n, m), where)
        self.assertEqual(len(reply.body), n + m, where)
        self.assertEqual(reply.header("FixedLayoutReader_Status"), "OK", where)
        for name in TIMINGS + ["FixedLayoutReader_Duration"]:
            self.assertRegex(reply.header(name), r"\A\d+\.\d{6}\Z", where)
        self.assertEqual(reply.header("FixedLayoutReader_Memory"), "0", where)
        info = json.loads(reply.part("FixedLayoutReader_Element"))
        self.assertEqual(list(info), ["is_zoomed", "magnified_vpanel", "pages"], where)
        for page in info["pages"]:
            self.assertEqual(list(page)[:6], ["page_number", "start_position", "end_position",
                                              "previous_page", "next_page", "is_dps"], where)
        return info

    def assert_bad(self, reply, reason, where):
        self.assertEqual(reply.status, 400, where)
        self.assertEqual(fixed_headers(reply), BAD, where)
        self.assertEqual(reply.header("FixedLayoutReader_Status"), "Error", where)
        self.assertEqual(BAD_BODY.match(reply.text()).group(1), reason, where)

    def assert_error(self, reply, code, where):
        self.assertEqual(reply.status, 200, where)
        self.assertEqual(fixed_headers(reply), ERROR, where)
        text = "ErrorCode: %d" % code
        self.assertEqual(reply.header("FixedLayoutReader_ErrorID"), "0 %d" % len(text), where)
        self.assertEqual(reply.text(), text, where)

    def model(self, width, height, lock, ltr):
        count = len(positions)
        return fixed_pages.Reader(fixed_pages.Book(fixed_books.spine_properties(book, count)),
                                  width, height, lock, ltr)

    # --- Refusals before a book is open ----------------------------------

    def test_1_refusals_before_open(self):
        cases = [
            ("next_page", {}, "Book not shown yet"),
            ("set_parameters", {"width": 600}, "Book not shown yet"),
            ("frobnicate", {}, "Unknown primitive"),
            ("", {}, "Unknown primitive"),
            ("open_uri", {"position": 0}, "Open parameters need a valid uri"),
            ("open_uri", {"uri": book, "width": 99999}, "Invalid parameter value"),
        ]
        for primitive, params, reason in cases:
            self.assert_bad(get(primitive, **params), reason, primitive)
        # A close without a book: status headers only.
        reply = get("close_uri")
        self.assertEqual((reply.status, reply.body, fixed_headers(reply)), (200, b"", BAD))
        self.assertEqual(reply.header("FixedLayoutReader_Status"), "OK")
        # A book that cannot be opened is an error reply, not a page.
        reply = get("open_uri", uri=os.path.join(folder, "missing.qxj3"), width=600, height=800)
        self.assert_error(reply, int(reply.text().split(": ")[-1]), "missing book")
        self.assertNotEqual(reply.text(), "ErrorCode: 0")

    # --- Page information against the model ------------------------------

    def test_2_page_information_follows_the_model(self):
        fwd, back = ("next_page",), ("previous_page",)
        cases = [
            # Portrait: single pages, blanks skipped, past the last page.
            (600, 800, "", 1, 9, [fwd, fwd, fwd, fwd, back]),
            (600, 800, "", 1, 2, [back, back, back]),
            # Landscape spreads both ways; locked to landscape: single pages.
            (1200, 800, "", 1, 1, [fwd, fwd, back, ("goto_position", 10)]),
            (1200, 800, "", 0, 2, [fwd, back, back]),
            (1200, 800, "landscape", 1, 1, [fwd, back]),
            # A size change turns the single page into its spread and back.
            (600, 800, "", 1, 1, [("set_parameters", 1200, 800), ("set_parameters", 600, 800)]),
        ]
        for width, height, lock, ltr, start, moves in cases:
            model = self.model(width, height, lock, bool(ltr))
            where = "%dx%d lock=%r ltr=%d open at %d" % (width, height, lock, ltr, start)
            reply = open_book(width=width, height=height, lock=lock, ltr=ltr,
                              position=positions[start])
            model.open_at(start)
            info = self.assert_page(reply, where, CACHED)
            self.assertEqual(info["pages"], model.page_info(bounds), where)
            self.assertEqual((info["is_zoomed"], info["magnified_vpanel"]), (0, "none"), where)
            for move in moves:
                where += " -> %s" % (move,)
                if move[0] == "goto_position":
                    reply = get("goto_position", position=positions[move[1]])
                    model.goto_skeleton(move[1])
                elif move[0] == "set_parameters":
                    reply = get("set_parameters", width=move[1], height=move[2])
                    model.change_size(move[1], move[2])
                else:
                    reply = get(move[0])
                    if model.turn(1 if move == fwd else -1) != 0:
                        self.assert_error(reply, -1, where)  # no page there
                        break
                # Each move shows its page in the standard view: cacheable.
                info = self.assert_page(reply, where, CACHED)
                self.assertEqual(info["pages"], model.page_info(bounds), where)

    # --- Every primitive's reply -------------------------------------------

    def test_3_every_primitive_and_dither_mode(self):
        open_book(position=positions[1])
        link = self.internal_link()
        cases = [
            # A page shown in the standard view is cacheable: after a page
            # load, and when a panel move falls back to it (page 5 has no
            # panel 1) or leaves panel mode.
            ("next_page", {}, CACHED),
            ("previous_page", {"restore_request": 1}, CACHED),
            ("goto_position", {"position": positions[4]}, CACHED),
            ("go_to_srl", {}, CACHED),
            ("jump_to_link", {"uri": link}, CACHED),
            ("jump_to_link", {"uri": "http://example.com/"}, PAGE),
            ("goto_panel", {"page": 5, "panel": 1, "fit_screen": 1}, CACHED),
            ("goto_panel", {"x": 10, "y": 10, "fit_screen": 0}, PAGE),
            ("goto_panel", {"page": 5, "panel": "tl", "zoom_ratio": 2}, PAGE),
            ("exit_panel", {}, CACHED),
            ("zoom", {"centerX": 300, "centerY": 400, "zoom_ratio": 1.5}, PAGE),
            ("pan", {"deltaX": 5, "deltaY": -5}, PAGE),
            ("draw_page", {}, PAGE),
            ("set_parameters", {"width": 600, "height": 800}, PAGE),
            ("set_parameters", {"width": 640, "height": 800}, CACHED),
            ("open_uri", {"uri": book, "position": positions[3]}, CACHED),
        ]
        files = []
        for i, (primitive, params, names) in enumerate(cases):
            dither = (0, 1, 4)[i % 3]
            where = "%s %s dither=%d" % (primitive, params, dither)
            reply = get(primitive, dither=dither, **params)
            self.assert_page(reply, where, names)
            width = 640 if i >= len(cases) - 2 else 600
            image = reply.part("FixedLayoutReader_Image")
            bits = {0: 8, 1: 1, 4: 4}[dither]
            self.assertEqual(harness.bmp_info(image)[:3], (width, -800, bits), where)
            path = os.path.join(folder, "reply%d.bmp" % i)
            with open(path, "wb") as f:
                f.write(image)
            files.append((path, "%d 800 %d" % (width, bits), where))
        # ImageMagick reads each image at its size and depth, grey.
        out = subprocess.run(["identify", "-format", "%w %h %z %[type]\n"] +
                             [p for p, _, _ in files], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT).stdout.decode().splitlines()
        self.assertEqual(len(out), len(files), out)
        for line, (_, expected, where) in zip(out, files):
            self.assertTrue(line.startswith(expected + " "), "%s: %s" % (where, line))
            self.assertIn(line.split(" ")[3], ("Grayscale", "Bilevel"), where)

    def internal_link(self):
        markup = server.request("/fixed/resource/brevel:0?mime=text/html").text()
        return re.search(r'href="(brevel:pos:[^"]+)"', markup).group(1)

    def test_4_start_reading_location(self):
        # Opening at "go_to_srl" and the go_to_srl primitive show the same
        # page, from anywhere in the book.
        opened = self.assert_page(open_book(position="go_to_srl"), "open at srl", CACHED)
        get("goto_position", position=positions[10])
        moved = self.assert_page(get("go_to_srl"), "go_to_srl", CACHED)
        self.assertEqual(moved["pages"], opened["pages"])
        self.assertEqual(len(opened["pages"]), 1)

    def test_4_links_answer_at_once(self):
        open_book(position=positions[0])
        reply = get("jump_to_link", timeout=10, uri=self.internal_link())
        self.assertEqual(
            [p["page_number"] for p in self.assert_page(reply, "link", CACHED)["pages"]], [5])
        # A link outside the book moves nothing and is answered at once.
        for uri in ("http://example.com/", "nowhere", "brevel:embed:0001"):
            reply = get("jump_to_link", timeout=10, uri=uri)
            pages = self.assert_page(reply, uri)["pages"]
            self.assertEqual([p["page_number"] for p in pages], [5], uri)
        # An address into the book whose target does not exist: an error.
        reply = get("jump_to_link", timeout=10, uri="brevel:pos:fid:9999:off:0000000000")
        self.assert_error(reply, int(reply.text().split(": ")[-1]), "no such fragment")

    # --- Signature and cacheable replies ---------------------------------

    def test_5_render_signature_and_cacheable_replies(self):
        info = self.assert_page(open_book(width=600, height=800, position=positions[2]), "open",
                                CACHED)
        start = info["pages"][0]["start_position"]
        cases = [
            # (parameters, signature or None when the reply is not cacheable)
            (dict(width=600, height=800), None),
            (dict(width=601, height=800, dither=4, ltr=0, lock="unlocked"),
             "p=%d;w=601;h=800;d=4;l=unlocked;ltr=0;a=0"),
            (dict(width=600, height=801, crop_margin=1, max_stretched=7),
             "p=%d;w=600;h=801;d=4;l=unlocked;ltr=0;a=7"),
            (dict(width=600, height=800, crop_margin=0, max_stretched=7, dither=1),
             "p=%d;w=600;h=800;d=1;l=unlocked;ltr=0;a=0"),
            # Only one dimension given: the size counts as changed.
            (dict(height=800), "p=%d;w=600;h=800;d=1;l=unlocked;ltr=0;a=0"),
            # A long lock is cut to 31 characters, the signature to 62.
            (dict(width=602, height=800, lock="L" * 500, dither=0, ltr=1),
             "p=%d;w=602;h=800;d=0;l=" + "L" * 31 + ";ltr=1;a=0"),
        ]
        for params, signature in cases:
            reply = get("set_parameters", **params)
            where = str(params)
            if signature is None:
                self.assert_page(reply, where, PAGE)
                continue
            self.assert_page(reply, where, CACHED)
            signature = (signature % start)[:62]
            self.assertEqual(reply.header("FixedLayoutReader_RenderSignature"), signature, where)
            self.assertRegex(reply.header("FixedLayoutReader_BookHash"), r"\A[0-9a-f]{32}\Z")

    # --- Edge cases ----------------------------------------------------------

    def test_6_edge_cases(self):
        open_book(position=positions[9])
        bad = [
            ("zoom", {"centerX": 1, "centerY": 1}, "Zoom parameters are not complete"),
            ("pan", {"deltaX": 1}, "Pan parameters are not complete"),
            ("goto_position", {}, "Goto position must specify a position"),
            ("jump_to_link", {}, "Jump to link must specify an uri"),
            ("goto_panel", {"page": 1}, "Goto panel request is malformed"),
            ("goto_panel", {"x": 1, "y": 1}, "Goto panel request is malformed"),
        ]
        for primitive, params, reason in bad:
            self.assert_bad(get(primitive, **params), reason, primitive)
        # Numbers that do not parse or do not fit, and sizes out of bounds.
        for query in ["width=99999999", "height=-1", "width=8193", "position=9999999999",
                      "dither=abc", "ltr=%00", "deltaX=1e3&deltaY=0", "zoom_ratio=nan",
                      "zoom_ratio=inf", "zoom_ratio=0", "zoom_ratio=1e400", "zoom_ratio=-2",
                      "centerX=--1", "crop_margin=1&max_stretched=4294967296",
                      "panel=x&fit_screen=1&page=1"]:
            for primitive in ("draw_page", "zoom", "pan", "goto_panel"):
                reply = server.request("/fixed/%s?%s" % (primitive, query))
                self.assert_bad(reply, "Invalid parameter value", "%s?%s" % (primitive, query))
        # Nothing was applied: the page keeps its size.
        reply = get("draw_page")
        self.assertEqual(harness.bmp_info(reply.part("FixedLayoutReader_Image"))[:2], (600, -800))
        # draw_page answers from the kept page image without painting: the
        # same image, and with a dither mode the image a fresh render gives.
        painted = get("set_parameters", dither=0)
        for dither in (0, 4, 1):
            kept = get("draw_page", dither=dither)
            self.assertEqual(kept.header("FixedLayoutReader_tCairoRender"), "0.000000", dither)
            fresh = painted if dither == 0 else get("set_parameters", dither=dither)
            self.assertEqual(kept.part("FixedLayoutReader_Image"),
                             fresh.part("FixedLayoutReader_Image"), dither)
        # Without page data: status and timings only, an empty body.
        for primitive in ("draw_page", "next_page", "previous_page"):
            reply = get(primitive, skip_rendering="")
            self.assertEqual((reply.status, reply.body), (200, b""), primitive)
            self.assertEqual(fixed_headers(reply), TAIL, primitive)
        # Past the last page: the 13-byte error reply.
        self.assert_page(get("goto_position", position=positions[12]), "last page", CACHED)
        self.assert_error(get("next_page"), -1, "past the end")

    # --- Live markup ------------------------------------------------------

    def test_7_live_markup(self):
        open_book(position=positions[0])
        live = server.request("/fixed/dom").text()
        self.assertIn('src="/fixed/dom?type=frame&frame=frameQuen51-', live)
        self.assertIn('"/fixed/resource/template.js"', live)
        self.assertNotIn('"brevel:', live)
        assembled = server.request("/fixed/dom?type=assemble").text()
        self.assertRegex(assembled, r'src="/fixed/resource/brevel:0\?mime=text/html&remote=1"')
        frame = re.search(r"frame=(frameQuen51-\d)", live).group(1)
        page = server.request("/fixed/dom?type=frame&frame=" + frame).text()
        self.assertIn('id="p0"', page)
        self.assertIn('"/fixed/resource/brevel:', page)
        self.assertNotIn('"brevel:', page)
        # A frame id that is not one, or that tries to end the script string.
        for name in ("nothing", "x');clearFrames();('", "\\", "%00"):
            reply = server.request("/fixed/dom?type=frame&frame=" + urllib.parse.quote(name))
            self.assertEqual((reply.status, reply.body), (200, b""), name)
        self.assertIn('id="p0"', server.request("/fixed/dom?type=frame&frame=" + frame).text())

    # --- Hostile requests -------------------------------------------------

    def test_8_hostile_requests(self):
        open_book(position=positions[1])
        for path in ["/fixed/" + "a" * 60000, "/fixed/" + "%" * 3000, "/fixed/../command/x",
                     "/fixed/resource/..%2F..%2Fetc%2Fpasswd", "/fixed/next_page/../../x",
                     "/fixed/open_uri?uri=" + "/" * 5000]:
            try:
                reply = server.request(path)
                self.assertIn(reply.status, (200, 400, 404, 414), path[:30])
            except (ConnectionResetError, BrokenPipeError):
                pass  # the server may refuse an overlong line outright
            self.assertTrue(server.alive(), server.log_text()[-2000:])
        open_book(position=positions[1])
        # A lock with line ends cannot add a header to the reply.
        reply = get("set_parameters", width=610, height=800, lock="x\r\nInjected: 1")
        self.assertEqual(reply.status, 200)
        self.assertIsNone(reply.header("Injected"))
        self.assertNotIn(b"Injected", reply.body)
        # 50 connections at once: every request is answered, by its page or
        # by a refusal, and the program stays up.
        statuses = [None] * 50
        primitives = ["next_page", "previous_page", "draw_page", "goto_position?position=0",
                      "set_parameters?width=600&height=800"]

        def one(i):
            try:
                with socket.create_connection(("127.0.0.1", server.port), timeout=60) as s:
                    s.sendall(b"GET /fixed/%s HTTP/1.0\r\n\r\n" %
                              primitives[i % len(primitives)].encode())
                    data = b""
                    while True:
                        chunk = s.recv(65536)
                        if not chunk:
                            break
                        data += chunk
                statuses[i] = int(data.split(b" ", 2)[1]) if data else 0
            except OSError:
                statuses[i] = 0
        threads = [threading.Thread(target=one, args=(i,)) for i in range(50)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        # Each is a page or a request superseded by a newer one; none is
        # misread (these requests carry no Host line).
        self.assertTrue(all(s in (200, 503) for s in statuses), statuses)
        self.assertIn(200, statuses)
        reply = get("draw_page")
        self.assertEqual(harness.bmp_info(reply.part("FixedLayoutReader_Image"))[:2], (600, -800))

    # --- Close, then the next run from the render cache ---------------------

    def test_9_close_saves_the_cache_and_the_next_run_reads_it(self):
        global server
        settings = dict(width=600, height=800, dither=4, lock="unlocked", ltr=1,
                        position=positions[2])
        first = open_book(**settings)
        self.assert_page(first, "open", CACHED)
        self.assertEqual(get("next_page").status, 200)
        last = get("previous_page")  # back on the kept page
        # Two closes sent together: one closes and stops the program, the
        # other finds the service stopped.
        replies = closes_at_once(server.port, 2)
        closed = [r for r in replies if r.status == 200]
        self.assertEqual(sorted(r.status for r in replies), [200, 503])
        self.assertEqual(closed[0].body, b"")
        self.assertEqual([(n, closed[0].header(n)) for n in fixed_headers(closed[0])],
                         [("FixedLayoutReader_CacheSaved", "YES"),
                          ("FixedLayoutReader_Element", "0 0"), ("FixedLayoutReader_Image", "0 0"),
                          ("FixedLayoutReader_Status", "OK"),
                          ("FixedLayoutReader_Duration", closed[0].header(
                              "FixedLayoutReader_Duration"))])
        self.assertEqual(server.wait_exit(), 0)
        hash_ = first.header("FixedLayoutReader_BookHash")
        self.assertEqual(os.listdir(os.path.join(folder, "run", "cache")), [hash_])
        server.stop()
        server = harness.Server(width=1200, height=800, args=["--share-dir", SHARE],
                                folder=os.path.join(folder, "run"))
        wait_ready(server)
        # The same open answers from the cache: the kept page information and
        # image, nothing painted.
        settings.pop("position")
        reopened = get("open_uri", uri=book, position=positions[2], **settings)
        self.assert_page(reopened, "reopen", PAGE)
        self.assertEqual(reopened.body, first.body)
        self.assertEqual(last.part("FixedLayoutReader_Element"),
                         first.part("FixedLayoutReader_Element"))
        self.assertEqual(reopened.header("FixedLayoutReader_tCairoRender"), "0.000000")
        # Another setting misses the cache and renders: the same book hash,
        # the signature of the new settings.
        miss = get("open_uri", uri=book, position=positions[2], **dict(settings, dither=1))
        self.assert_page(miss, "miss", CACHED)
        self.assertEqual(miss.header("FixedLayoutReader_BookHash"), hash_)
        self.assertEqual(miss.header("FixedLayoutReader_RenderSignature"),
                         first.header("FixedLayoutReader_RenderSignature").replace("d=4", "d=1"))
        # The same settings render afresh with skip_cache, or when the cache
        # file does not read back.
        cache_file = os.path.join(folder, "run", "cache", hash_)
        for case in ("skip_cache", "cut short", "corrupt"):
            if case == "cut short":
                with open(cache_file, "r+b") as f:
                    f.truncate(90)
            elif case == "corrupt":
                with open(cache_file, "wb") as f:
                    f.write(b"ZQ8 " + b"0" * 200)
            extra = {"skip_cache": 1} if case == "skip_cache" else {}
            reply = get("open_uri", uri=book, position=positions[2], **settings, **extra)
            self.assert_page(reply, case, CACHED)
            self.assertEqual(reply.part("FixedLayoutReader_Element"),
                             first.part("FixedLayoutReader_Element"), case)
            self.assertNotEqual(reply.header("FixedLayoutReader_tCairoRender"), "0.000000", case)
        # A pre-rendered reply is not kept: at the close the shown page is
        # not the kept one, and nothing is saved.
        self.assert_page(get("set_parameters", width=610, height=800, pre_render=1),
                         "pre-render", CACHED)
        closed = get("close_uri")
        self.assertEqual(fixed_headers(closed)[:2], ["FixedLayoutReader_Element",
                                                     "FixedLayoutReader_Image"])
        self.assertEqual(server.wait_exit(), 0)


class NotReadyTest(unittest.TestCase):
    def test_requests_before_the_template_answer_503(self):
        empty = os.path.join(folder, "empty-share")
        os.makedirs(empty, exist_ok=True)
        srv = harness.Server(args=["--share-dir", empty])
        try:
            for primitive in ("next_page", "open_uri?uri=" + book, "close_uri", "nothing"):
                self.assertEqual(srv.request("/fixed/" + primitive).status, 503, primitive)
        finally:
            srv.stop()


if __name__ == "__main__":
    harness.run(globals())
