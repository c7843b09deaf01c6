"""foliolens over HTTP: every command and inspection path on the fixture
books, the reply's headers in order, the parts that "FolioLens_Element" and
"FolioLens_Image" name, the element list as element_list.py reads it and
the page image as a BMP of the view's size; the refusals with their
reasons; the test book's canned reply; start-up options; the close that
ends the program. One program start for the file (a second, short one for
the "-d" and option checks)."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import foliolens_harness as h  # noqa: E402

sys.path.insert(0, h.ORACLES)
import element_list  # noqa: E402

server = None
before_open = {}
REPLACEMENT = b"body { color: red }\n"

STATUS_ORDER = ["FolioLens_Status", "FolioLens_Duration", "Access-Control-Allow-Origin"]
PAGE_ORDER = (["FolioLens_Element", "FolioLens_Image", "FolioLens_tCairoRender",
               "FolioLens_tImageProcess", "FolioLens_tElementObtain", "FolioLens_tDomOperation",
               "FolioLens_tJavascript", "FolioLens_tPagination", "FolioLens_tResource"]
              + STATUS_ORDER + ["FolioLens_Memory"])
BAD_BODY = re.compile(r"\[\d+\.\d{6}\]: Bad Request \((.*)\)\Z", re.S)


def setUpModule():
    global server
    folder = tempfile.mkdtemp(prefix="foliolens-commands-")
    replacement = os.path.join(folder, "replacement.css")
    with open(replacement, "wb") as f:
        f.write(REPLACEMENT)
    config = ("[fixed]\ndarker=false\n[debug]\nresource_replace=brevel:flow:0002 %s\n"
              % replacement)
    server = h.Server(config=config, folder=folder)
    # What a fresh server answers before any book is open.
    before_open["next"] = server.request("/command/next_page")
    before_open["close"] = server.request("/command/close_uri")
    before_open["resource"] = server.request("/resource/brevel%3Aflow%3A0001")
    before_open["page"] = server.request("/page")
    before_open["dom"] = server.request("/dom")
    before_open["index"] = server.request("/")
    before_open["element"] = server.request("/element")
    before_open["rendertree"] = server.request("/rendertree")
    before_open["table"] = server.request("/table?n=10")


def tearDownModule():
    if server:
        server.stop()
        import shutil
        shutil.rmtree(server.folder, ignore_errors=True)


def in_order(names, wanted):
    """True when the wanted names appear in names in this order."""
    positions = [names.index(n) for n in wanted if n in names]
    return len(positions) == len(wanted) and positions == sorted(positions)


def open_book(name, query=""):
    reply = server.request("/command/open_uri?uri=%s&skip_cache=1%s" % (h.book(name), query))
    assert reply.status == 200, (reply.status, reply.body[:200])
    return reply


def elements(reply):
    return element_list.read(reply.part("FolioLens_Element").decode("utf-8"))


def first_start(items):
    for item in items:
        if item[0] == "element":
            return int(item[1])
    return None


class PageReplyTest(unittest.TestCase):
    def check_page(self, reply, width, height, bits=4):
        self.assertEqual(reply.status, 200, reply.body[:200])
        self.assertTrue(in_order(reply.names(), PAGE_ORDER), reply.names())
        self.assertEqual(reply.header("FolioLens_Status"), "OK")
        element_at = [int(v) for v in reply.header("FolioLens_Element").split(" ")]
        image_at = [int(v) for v in reply.header("FolioLens_Image").split(" ")]
        self.assertEqual(element_at[0], 0)
        self.assertEqual(image_at[0], element_at[1])
        self.assertEqual(image_at[0] + image_at[1], len(reply.body))
        items = elements(reply)
        self.assertEqual(items[0], ["version", "1"])
        info = h.bmp_info(reply.part("FolioLens_Image"))
        self.assertEqual(info, (width, -height, bits, 118 if bits == 4 else 1078))
        stride = (width * bits // 8 + 3) & ~3
        self.assertEqual(image_at[1], info[3] + stride * height)
        return items

    def test_default_layout_and_every_primitive(self):
        items = self.check_page(open_book("trees"), 600, 740)
        # Margins 40 and 40: every box lies within them.
        boxes = [(int(i[3]), int(i[5])) for i in items if i[0] == "element"]
        self.assertTrue(boxes)
        for x, w in boxes:
            self.assertGreaterEqual(x, 40)
            self.assertLessEqual(x + w, 560)
        start = first_start(items)
        nxt = self.check_page(server.request("/command/next_page"), 600, 740)
        self.assertGreater(first_start(nxt), start)
        back = self.check_page(server.request("/command/previous_page"), 600, 740)
        self.assertEqual(first_start(back), start)
        there = self.check_page(
            server.request("/command/goto_position?position=%d" % first_start(nxt)), 600, 740)
        self.assertEqual(first_start(there), first_start(nxt))
        for path in ["/command/draw_page", "/command/go_to_srl",
                     "/command/set_parameters?font_size=30",
                     "/command/jump_to_link?uri=" + "brevel:pos:fid:0001:off:0000000000",
                     "/command/draw_page?use_color=1", "/command/draw_page?skip_rendering=1"]:
            reply = server.request(path)
            self.assertEqual(reply.status, 200, path)
            self.assertTrue(in_order(reply.names(), PAGE_ORDER), path)
            self.assertIsNone(reply.header("FolioLens_ErrorID"), path)
        self.assertEqual(reply.header("FolioLens_Element").split(" ")[1], "0")

    def test_layout_parameters_and_image_depth(self):
        open_book("trees", "&width=480&height=520&left_margin=20&right_margin=60")
        items = self.check_page(server.request("/command/draw_page?use_8bit=1"), 480, 520, 8)
        for item in items:
            if item[0] == "element":
                self.assertGreaterEqual(int(item[3]), 20)
                self.assertLessEqual(int(item[3]) + int(item[5]), 420)
        # A layout change on a page turn; the other sides keep their values.
        self.check_page(server.request("/command/next_page?width=400"), 400, 520)
        self.check_page(server.request("/command/previous_page?height=500"), 400, 500)

    def test_tables_move_and_reset(self):
        items = elements(open_book("internallinks"))
        for _ in range(30):
            tables = [i for i in items if i[0] == "element" and i[7] == "2"]
            if tables:
                break
            reply = server.request("/command/next_page")
            items = elements(reply)
            if ["nextpage", "False"] in items:
                break
        position = tables[0][1] if tables else "0"
        for primitive in ["move_table_left", "move_table_right", "reset_table"]:
            reply = server.request("/command/%s?position=%s" % (primitive, position))
            self.assertEqual(reply.status, 200, primitive)
            self.check_page(reply, 600, 740)
        if tables:
            html = server.request("/table?n=%s" % position)
            self.assertEqual(html.status, 200)
            self.assertIn("<table", html.text().lower())

    def test_reader_failure_is_an_error_reply(self):
        reply = server.request("/command/open_uri?uri=/nowhere/missing.qxj3")
        self.assertEqual(reply.status, 200)
        self.assertTrue(reply.part("FolioLens_ErrorID").startswith(b"ErrorCode: "))
        self.assertIsNone(reply.header("FolioLens_Element"))
        # The book is gone: commands cannot reach it.
        bad = server.request("/command/draw_page")
        self.assertEqual(bad.status, 400)
        self.assertEqual(BAD_BODY.match(bad.text()).group(1), "Cannot access the book.")


class RefusalTest(unittest.TestCase):
    def check_bad(self, reply, reason, label):
        self.assertEqual(reply.status, 400, label)
        match = BAD_BODY.match(reply.text())
        self.assertTrue(match, (label, reply.text()))
        self.assertEqual(match.group(1), reason, label)
        self.assertEqual(reply.header("FolioLens_Status"), "Error", label)
        self.assertTrue(in_order(reply.names(), STATUS_ORDER), label)

    def test_before_any_book(self):
        self.check_bad(before_open["next"], "Book not shown yet", "next_page")
        close = before_open["close"]
        self.assertEqual(close.status, 200)
        self.assertTrue(in_order(close.names(), STATUS_ORDER))
        self.assertEqual(close.body, b"")
        self.assertEqual(before_open["resource"].status, 503)
        for name in ["page", "dom", "rendertree"]:
            self.assertIn(b"Book Closed", before_open[name].body, name)
        self.assertEqual(before_open["element"].status, 200)
        self.assertEqual(before_open["table"].status, 404)
        self.assertIn(b"<li>NONE</li>", before_open["index"].body)

    def test_every_reason(self):
        open_book("trees")
        cases = [
            ("/command/draw_page", "POST",
             "Request has to be HTTP GET with valid primitive or server internal error"),
            ("/command", "GET",
             "Request has to be HTTP GET with valid primitive or server internal error"),
            ("/command/", "GET", "Unknown primitive"),
            ("/command/fly_away", "GET", "Unknown primitive"),
            ("/command/goto_position", "GET", "'position' needs to be set for goto_position"),
            ("/command/jump_to_link", "GET", "'URI' needs to be set for jump_to_link"),
            ("/command/move_table_left", "GET",
             "Parameter 'position' need to be set for move_table_left"),
            ("/command/move_table_right", "GET",
             "Parameter 'position' need to be set for move_table_right"),
            ("/command/reset_table", "GET", "Parameter 'position' need to be set for reset_table"),
            ("/command/set_parameters", "GET", "'set_parameters' needs a query"),
            ("/command/open_uri", "GET", "'uri' needs to be set for open_uri"),
            ("/viewer/open_viewer", "GET", "Unknown viewer primitive"),
            ("/viewer/open_viewer?viewer_type=table", "GET", "Unknown viewer primitive"),
            ("/viewer/spin", "GET", "Unknown viewer primitive"),
            ("/table", "GET", "Parameter 'n' need to be set"),
        ]
        for path, method, reason in cases:
            self.check_bad(server.request(path, method=method), reason, path)

    def test_invalid_numbers(self):
        open_book("trees")
        values = ["width=abc", "width=-1", "width=8193", "height=99999999999999999999",
                  "height=12px", "left_margin=-5", "right_margin=", "font_size=0",
                  "font_size=201", "font_size=nan", "font_size=inf", "font_size=big",
                  "line_spacing=1e3", "scroll_horizontally=0x10", "position=12x",
                  "position=-99999999999"]
        for value in values:
            self.check_bad(server.request("/command/draw_page?" + value),
                           "Invalid parameter value", value)
        for path in ["/command/open_uri?uri=%s&width=9000" % h.book("trees"),
                     "/command/goto_position?position=go_to_srl", "/table?n=x1"]:
            self.check_bad(server.request(path), "Invalid parameter value", path)
        # The limits themselves are valid.
        reply = server.request("/command/draw_page?font_size=200&width=600&height=740")
        self.assertEqual(reply.status, 200)


class TestBookTest(unittest.TestCase):
    def test_canned_replies(self):
        uri = "/somewhere/TAVO8_TEST_BOOK_NOP_RENDERING.qxj3"
        reply = server.request("/command/open_uri?uri=%s&width=320&height=240" % uri)
        self.assertEqual(reply.status, 200)
        self.assertEqual(reply.part("FolioLens_Element"),
                         b"1234 1238 100 10 200 200 0 tavo8 |\nPrePage True NextPage True")
        self.assertEqual(h.bmp_info(reply.part("FolioLens_Image")), (320, -240, 4, 118))
        # Later commands are canned too, at the kept size; 8 bits on request.
        turned = server.request("/command/next_page?use_8bit=1")
        self.assertEqual(h.bmp_info(turned.part("FolioLens_Image")), (320, -240, 8, 1078))
        self.assertEqual(len(turned.part("FolioLens_Image")), 1078 + 320 * 240)
        self.assertTrue(in_order(turned.names(), ["FolioLens_Element", "FolioLens_Image"]
                                 + STATUS_ORDER))
        # A page of no width has no image, and nothing breaks.
        empty = server.request("/command/draw_page?width=0")
        self.assertEqual(empty.status, 200)
        self.assertEqual(empty.part("FolioLens_Image"), b"")
        # Another book leaves the mode.
        real = open_book("trees")
        self.assertEqual(h.bmp_info(real.part("FolioLens_Image"))[:2], (600, -740))


class HandlerTest(unittest.TestCase):
    def test_page_and_element(self):
        open_book("trees", "&width=500&height=640")
        drawn = server.request("/command/draw_page")
        png = server.request("/page")
        self.assertEqual(png.status, 200)
        self.assertEqual(png.header("Content-Type"), "image/png")
        self.assertEqual(png.body[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", png.body[16:24]), (500, 640))
        listed = server.request("/element")
        self.assertEqual(listed.status, 200)
        self.assertEqual(listed.header("Access-Control-Allow-Origin"), "*")
        self.assertEqual(element_list.read(listed.text()), elements(drawn))

    def test_dom_sources_and_types(self):
        open_book("figure-gallery-bindings")
        live = server.request("/dom")
        self.assertEqual(live.header("Content-Type"), "text/html;charset=UTF-8")
        self.assertIn("<body", live.text())
        text = server.request("/dom?type=text")
        self.assertEqual(text.header("Content-Type"), "text/plain;charset=UTF-8")
        rsrc = server.request("/dom/assemble?type=htmlrsrc").text()
        plain = server.request("/dom/assemble").text()
        self.assertIn("brevel:embed:", plain)
        self.assertEqual(rsrc, plain.replace("brevel:", "/resource/brevel:"))
        self.assertIn("[BEGIN]", server.request("/dom/assemble?mark=yes").text())
        skeleton = server.request("/dom/skeleton").text()
        self.assertIn("<html", skeleton.lower())
        self.assertNotEqual(skeleton, "No Skeleton")
        index = server.request("/").text()
        items = re.findall(r'<li>(\d+): <a href="/dom/fragment\?index=\1">html</a> / '
                           r'<a href="/dom/fragment\?index=\1&type=htmlrsrc">html\+rsrc</a> / '
                           r'<a href="/dom/fragment\?index=\1&type=text">text</a></li>', index)
        self.assertTrue(items)
        self.assertEqual(items, [str(n) for n in range(1, len(items) + 1)])
        for n in items:
            fragment = server.request("/dom/fragment?index=%s" % n).text()
            self.assertIn(fragment, plain, n)
        for bad in ["0", str(len(items) + 1), "abc", "-1"]:
            self.assertEqual(server.request("/dom/fragment?index=" + bad).text(),
                             "No Fragment for the given index", bad)
        self.assertEqual(server.request("/dom/fragment").text(), "No Fragment for the given index")
        self.assertIn("<title>FolioLens Index</title>", server.request("/no/such/path").text())

    def test_resources(self):
        open_book("svg-in-spine")
        raw = server.request("/resource/brevel%3Aflow%3A0001").body
        svg = server.request("/resource/brevel%3Aflow%3A0001?mime=image/svg%2Bxml")
        self.assertEqual(svg.header("Content-Type"), "image/svg+xml")
        self.assertEqual(svg.header("Cache-Control"), "max-age=31536000")
        # The rewrite, computed here from the raw bytes.
        start = raw.index(b"<svg")
        tag_end = raw.index(b">", start) + 1
        close = raw.index(b"</svg>", tag_end)
        opening = raw[:tag_end]
        at = opening.find(b"viewbox=")
        if at >= 0:
            opening = opening[:at + 4] + b"B" + opening[at + 5:]
        expected = (opening + b'\n<g id="folioLens_svgBox">' + raw[tag_end:close] + b"</g>\n"
                    + raw[close:])
        self.assertEqual(svg.body, expected)
        self.assertEqual(server.request("/resource/brevel%3Aflow%3A0001?mime=image/png")
                         .header("Content-Type"), "image/png")
        self.assertEqual(server.request("/resource/brevel%3Aflow%3A0001")
                         .header("Content-Type"), "application/octet-stream")

    def test_debug_replacement_of_a_resource(self):
        open_book("trees")
        reply = server.request("/resource/brevel%3Aflow%3A0002?mime=text/css")
        self.assertEqual(reply.status, 200)
        self.assertEqual(reply.body, REPLACEMENT)

    def test_option_levels(self):
        help_text = server.request("/option")
        self.assertEqual(help_text.text(), "Available Options:\n  loglevel=[debug|info|warn|err]\n")
        marker = "[C] Draw Page"
        open_book("trees")
        for level, logged in [("debug", True), ("warn", False), ("debug", True),
                              ("whatever", False), ("err", False), ("info", False)]:
            reply = server.request("/option?loglevel=" + level)
            self.assertRegex(reply.text(), r"\AOK: \d+\.\d{6}\Z")
            before = server.log_text().count(marker)
            server.request("/command/draw_page")
            after = server.log_text().count(marker)
            self.assertEqual(after > before, logged, level)

    def test_viewer(self):
        open_book("figure-gallery-bindings")
        for path in ["/viewer/open_viewer?viewer_type=image&viewer_argument=brevel:embed:0001",
                     "/viewer/close_viewer"]:
            reply = server.request(path)
            self.assertEqual(reply.status, 200, path)
            self.assertTrue(in_order(reply.names(), STATUS_ORDER), path)
            self.assertEqual(reply.header("FolioLens_Status"), "OK", path)
            self.assertEqual(reply.body, b"", path)
        self.assertIn("/viewer/close_viewer", server.request("/history").text())

    def test_render_tree_history_and_fixed(self):
        open_book("trees")
        tree = server.request("/rendertree")
        self.assertEqual(tree.header("Content-Type"), "text/plain;charset=UTF-8")
        self.assertTrue(tree.text().startswith("RenderView"))
        history = server.request("/history").text()
        self.assertRegex(history, r"\Adelay=0\n/command/next_page\n")
        self.assertIn("delay=", history)
        self.assertIn("/command/open_uri?uri=%s" % h.book("trees"), history)
        # The fixed-layout handler owns its path: its live markup answers 200.
        fixed = server.request("/fixed/dom?type=assemble")
        self.assertEqual(fixed.status, 200)
        self.assertEqual(fixed.header("Content-Type"), "text/html;charset=UTF-8")
        self.assertEqual(server.request("/page", method="POST").status, 501)


class StartUpTest(unittest.TestCase):
    def run_program(self, args, seconds=30):
        env = dict(os.environ, DISPLAY=server.display)
        return subprocess.run([h.BINARY] + args, env=env, cwd=server.folder, capture_output=True,
                              timeout=seconds)

    def test_unknown_option(self):
        done = self.run_program(["--no-such-option"])
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"Command Line Option Parsing Failed: ", done.stdout)
        self.assertIn(b"(Try --help to show the options)", done.stdout)

    def test_listen_addresses_that_cannot_serve(self):
        for address, message in [("nonsense", b"Command Line Option Parsing Failed: "),
                                 ("192.0.2.1", b"Can't listen on 192.0.2.1")]:
            done = self.run_program(["--listen", address, "--port-file",
                                     os.path.join(server.folder, "unused-port")])
            self.assertEqual(done.returncode, 1, address)
            self.assertIn(message, done.stdout + done.stderr, address)
        self.assertFalse(os.path.exists(os.path.join(server.folder, "unused-port")))

    def test_log_levels_at_start(self):
        log = server.log_text()
        self.assertIn("Message will be redirected to syslog. Try -d when debug on console", log)
        self.assertIn("NOT A DEVICE BUILD, CAN NOT REDIRECT MESSAGE TO SYSLOG", log)
        self.assertIn("foliolens: BUILD at: ", log)
        self.assertNotIn("Fixed layout reader on port", log)
        port_file = os.path.join(server.folder, "debug-port")
        env = dict(os.environ, DISPLAY=server.display)
        with open(os.path.join(server.folder, "debug.log"), "wb") as out:
            process = subprocess.Popen([h.BINARY, "-d", "--port-file", port_file, "--history-file",
                                        os.path.join(server.folder, "debug-history")],
                                       env=env, cwd=server.folder, stdout=out,
                                       stderr=subprocess.STDOUT)
            deadline = time.time() + 30
            while not os.path.exists(port_file) and time.time() < deadline:
                time.sleep(0.05)
            time.sleep(0.2)
            process.terminate()
            process.wait(20)
        with open(os.path.join(server.folder, "debug.log"), "rb") as f:
            text = f.read().decode("utf-8", "replace")
        self.assertIn("Fixed layout reader on port", text)
        self.assertNotIn("Message will be redirected to syslog", text)


class ZCloseTest(unittest.TestCase):
    """Runs last: the close ends the program."""

    def test_close_ends_the_program(self):
        open_book("trees")
        reply = server.request("/command/close_uri")
        self.assertEqual(reply.status, 200)
        self.assertEqual(reply.header("FolioLens_Element"), "0 0")
        self.assertEqual(reply.header("FolioLens_Image"), "0 0")
        self.assertTrue(in_order(reply.names(), ["FolioLens_Element", "FolioLens_Image"]
                                 + STATUS_ORDER))
        self.assertEqual(reply.body, b"")
        self.assertEqual(server.wait_exit(), 0, server.log_text()[-2000:])


if __name__ == "__main__":
    h.run(globals())
