"""The fixed-layout reader in the running foliolens (one start for the
file): the page records after each open, turn, position and size change
equal the independent model of tests/oracles/fixed_pages.py; each frame
shows its page's assembled markup; the resources, page data and
stylesheet rules; the template's callbacks; the background loads and the
pre-decode order; a second open; the view's refusal of other hosts; and
(fixed_panel_checks) panels, zoom and pan."""

import html.parser
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "httpd"))
sys.path.insert(0, os.environ.get("ORACLES_DIR", os.path.join(HERE, "..", "..", "oracles")))
os.environ["FOLIOLENS_FIXED_DRIVER"] = "1"

import fixed_books  # noqa: E402
import fixed_panel_checks  # noqa: E402
import fixed_pages  # noqa: E402
import foliolens_harness as harness  # noqa: E402

SHARE = os.environ.get("FOLIOLENS_SHARE", os.path.join(HERE, "..", "..", "..", "share",
                                                       "foliolens"))

def records(state):
    return loose([{k: r[k] for k in ("skeleton", "status", "base", "property")}
                  for r in state["records"]], state["two"], state["active"])


def loose(view, two, active):
    """A page beside a single shown page may have been loaded in the
    background already: its status 0 or 1 counts as one."""
    for r in view:
        if not two and r["status"] == 1 and r["skeleton"] != active:
            r["status"] = 0
    return view


class Structure(html.parser.HTMLParser):
    """Element names with their id and aid, and the text, in order."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag in ("html", "head", "meta", "title", "link", "body", "div", "img", "p", "span"):
            self.items.append((tag, a.get("id"), a.get("aid")))

    def handle_data(self, data):
        if data.strip():
            self.items.append(("#text", " ".join(data.split())))


def structure(markup):
    parser = Structure()
    parser.feed(markup)
    return parser.items


class FixedReaderTest(fixed_panel_checks.PanelChecks, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fixed-books-")
        paths = fixed_books.write_fixtures(cls.folder)
        paths["svg"] = harness.book("svg-in-spine")
        paths["cole"] = harness.book("cole-voyage-of-life")
        cls.paths = paths
        # The window is a square of the screen's longer side: room for the
        # landscape views.
        cls.server = harness.Server(width=1200, height=800, args=["--share-dir", SHARE, "-d"])
        cls.driver = fixed_books.Driver(cls.server)
        deadline = time.time() + 60
        while not cls.driver.call("state")["templateLoaded"] and time.time() < deadline:
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def model(self, name, width, height, lock="", ltr=True):
        book = self.paths[name]
        count = len(fixed_books.skeleton_positions(book))
        return fixed_pages.Reader(fixed_pages.Book(fixed_books.spine_properties(book, count)),
                                  width, height, lock, ltr)

    def check_moves(self, name, width, height, lock, ltr, start, moves):
        """Opens at skeleton start and makes the moves, comparing the records
        with the model after each step."""
        model = self.model(name, width, height, lock, ltr)
        positions = fixed_books.skeleton_positions(self.paths[name])
        state = self.driver.open(self.paths[name], width, height, lock, 1 if ltr else 0,
                                 positions[start])
        model.open_at(start)
        where = "%s %dx%d lock=%r ltr=%s open at %d" % (name, width, height, lock, ltr, start)
        self.assertEqual(state["result"], 0, where)
        self.assertEqual(records(state), loose(model.view(), model.actual_two(), model.active()),
                         where)
        for move in moves:
            where += " -> %s" % (move,)
            if move[0] == "turn":
                restore = move[2] if len(move) > 2 else 0
                state = self.driver.call("turn", dir=move[1], restore=restore)
                self.assertEqual(state["result"], model.turn(move[1], bool(restore)), where)
            elif move[0] == "size":
                state = self.driver.call("size", width=move[1], height=move[2])
                changed = model.change_size(move[1], move[2])
                self.assertEqual(state["result"], 0 if changed else 1, where)
            elif move[0] == "goto":
                state = self.driver.call("goto", position=positions[move[1]])
                model.goto_skeleton(move[1])
            self.assertEqual(records(state),
                             loose(model.view(), model.actual_two(), model.active()), where)
            self.assertEqual(state["two"], model.actual_two(), where)
            self.assertEqual(state["skeletons"], sorted(model.known), where)

    def test_records_follow_the_page_rules(self):
        fwd, back = ("turn", 1), ("turn", -1)
        cases = [
            # Portrait: single pages, blanks skipped both ways, past the end.
            ("spreads", 600, 800, "", True, 0, [fwd] * 13 + [back] * 14),
            # Landscape left to right: spreads, restore, same-side partners.
            ("spreads", 1200, 800, "", True, 1, [fwd, fwd, ("turn", 1, 1), back, ("turn", -1, 1),
                                                 fwd, fwd, fwd, fwd, fwd, back, back]),
            # Right to left pairs the other way round.
            ("spreads", 1200, 800, "", False, 2, [fwd, fwd, back, back, back, back]),
            ("spreads", 600, 800, "", False, 4, [back, back, fwd]),
            # Landscape locked to landscape shows single pages.
            ("spreads", 1200, 800, "landscape", True, 1, [fwd, fwd, back]),
            # A blank start opens on the nearest earlier page, else a later one.
            ("spreads", 600, 800, "", True, 3, [fwd, back]),
            ("blankfirst", 600, 800, "", True, 0, [back, fwd, fwd]),
            ("blankfirst", 1200, 800, "", True, 0, [fwd]),
            ("blankfirst", 1200, 800, "", False, 3, [back, back, fwd]),
            ("blankfirst", 600, 800, "", False, 3, [back, back, fwd, fwd]),
            # The children book through both orientations and directions.
            ("children", 600, 800, "", True, 0, [fwd, fwd, back, back]),
            ("children", 1200, 800, "", True, 1, [back, fwd]),
            ("children", 1200, 800, "", False, 0, [fwd, ("size", 600, 800), back]),
            # Size changes: portrait to landscape and back; one dimension only.
            ("spreads", 600, 800, "", True, 1, [("size", 1200, 800), ("size", 0, 800),
                                                ("size", 1200, 800), ("size", 600, 800), fwd]),
            # Byte positions: another page, then the page shown.
            ("spreads", 600, 800, "", True, 0, [("goto", 7), ("goto", 3), ("goto", 2)]),
            ("svg", 1200, 800, "", True, 0, [fwd, fwd, back]),
            ("svg", 600, 800, "", True, 1, [fwd, back, back]),
            ("cole", 600, 800, "", True, 0, [fwd, fwd, back]),
            ("cole", 1200, 800, "", True, 2, [fwd, back]),
        ]
        for case in cases:
            with self.subTest(case=case[:6]):
                self.check_moves(*case)

    def test_frames_hold_the_assembled_page_markup(self):
        for name, width in (("svg", 1200), ("spreads", 1200), ("cole", 600)):
            state = self.driver.open(self.paths[name], width, 800,
                                     position=fixed_books.skeleton_positions(self.paths[name])[1])
            shown = [r for r in state["records"] if r["status"] == 2]
            self.assertTrue(shown, name)
            for record in shown:
                frame = self.driver.call("frame", id=record["frame"])
                markup = self.driver.resource("brevel:%d" % record["skeleton"],
                                              "?mime=text/html").text()
                self.assertEqual(structure(frame), structure(markup),
                                 "%s page %d" % (name, record["skeleton"]))
                self.assertEqual(state["frames"][record["frame"]], record["skeleton"])

    def test_view_paints_the_shown_pages_in_place(self):
        # Each fixture page (300 x 400) has a dark bar 40 + 20n wide and
        # 120 high below its number's line (and page 2's four lines); the
        # view must show it scaled and placed as the page is.
        def bar(book, n):
            top = 20 + (80 if (book, n) == ("spreads", 2) else 0)
            return 0, top, 40 + 20 * n, top + 120
        cases = [
            # (book, size, lock, ltr, start skeleton, [(page, left)], scale)
            ("spreads", (600, 800), "", 1, 1, [(1, 0)], 2),
            ("spreads", (1200, 800), "", 1, 1, [(1, 0), (2, 600)], 2),
            # Right to left the blank left page beside 2 is 3.
            ("spreads", (1200, 800), "", 0, 2, [(3, 0), (2, 600)], 2),
            ("spreads", (1200, 800), "landscape", 1, 2, [(2, 300)], 2),
            ("blankfirst", (900, 400), "", 1, 0, [(0, 300)], 1),
            ("children", (1200, 800), "", 1, 0, [(0, 0), (1, 600)], 2),
        ]
        for book, (width, height), lock, ltr, start, pages, k in cases:
            where = "%s %dx%d %r ltr=%d from %d" % (book, width, height, lock, ltr, start)
            state = self.driver.open(self.paths[book], width, height, lock, ltr,
                                     fixed_books.skeleton_positions(self.paths[book])[start])
            self.assertEqual(state["result"], 0, where)
            w, h, pixel = fixed_books.png_pixels(self.driver.call("shot"))
            self.assertEqual((w, h), (width, height), where)
            top = (height - 400 * k) / 2
            for page, left in pages:
                x0, y0, x1, y1 = (round(v * k) for v in bar(book, page))
                mid = (y0 + y1) // 2 + int(top)
                at = "%s: page %d" % (where, page)
                self.assertLess(pixel(left + (x0 + x1) // 2, mid), 100, at)
                self.assertGreater(pixel(left + x1 + round(10 * k), mid), 200, at)
                self.assertGreater(pixel(left + x1 // 2, y1 + int(top) + round(10 * k)), 200, at)

    def test_children_book_reads_its_type_and_resolution(self):
        state = self.driver.open(self.paths["children"], 1200, 800)
        self.assertEqual((state["bookType"], state["contentWidth"], state["contentHeight"],
                          state["hasPanels"]), ("children", 1024, 768, True))
        state = self.driver.open(self.paths["spreads"], 600, 800)
        self.assertEqual((state["bookType"], state["hasPanels"]), ("", True))
        self.assertEqual(len(state["hash"]), 32)

    def test_a_second_open_replaces_the_first_book(self):
        self.driver.open(self.paths["spreads"], 600, 800,
                         position=fixed_books.skeleton_positions(self.paths["spreads"])[10])
        state = self.driver.open(self.paths["children"], 600, 800)
        self.assertEqual(state["skeletons"], [0, 1])
        self.assertEqual([r["skeleton"] for r in state["records"]], [0, 1])
        self.assertEqual(state["bookType"], "children")
        self.assertTrue(all(int(k) in (0, 1) for k in state["pageData"]))

    def test_page_markup_and_page_data(self):
        book = self.paths["spreads"]
        positions = fixed_books.skeleton_positions(book)
        self.driver.open(book, 600, 800, position=positions[10])
        markup = self.driver.resource("brevel:12", "?mime=text/html")
        self.assertEqual(markup.status, 200)
        self.assertIn('id="p12"', markup.text())
        self.assertIn("brevel:embed:", markup.text())
        state = self.driver.call("state")
        self.assertEqual(state["pageData"]["12"]["ids"], ["p12", "a12"])
        self.assertTrue(state["pageData"]["12"]["images"][0].startswith("brevel:embed:"))
        self.assertNotIn("?", state["pageData"]["12"]["images"][0])
        remote = self.driver.resource("brevel:12", "?mime=text/html&remote").text()
        self.assertIn('src="/fixed/resource/brevel:embed:', remote)
        self.assertNotIn('"brevel:', remote)
        # Consecutive repeats once; a repeat after another id again.
        self.driver.open(book, 600, 800, position=positions[1])
        self.driver.resource("brevel:2", "?mime=text/html")
        self.assertEqual(self.driver.call("state")["pageData"]["2"]["ids"],
                         ["p2", "a2", "r", "s", "r"])
        for name in ("brevel:99", "brevel:", "brevel:99999999999999999999", "brevel:1x"):
            reply = self.driver.resource(name, "?mime=text/html")
            self.assertEqual((reply.status, reply.body), (200, b""), name)
        self.assertEqual(self.server.request("/fixed/resource/brevel:1?mime=text/html",
                                             method="POST", body=b"").status, 501)
        self.assertEqual(self.server.request("/fixed/page").status, 400)  # no such primitive

    def test_resources_of_the_book(self):
        self.driver.open(self.paths["svg"], 600, 800)
        markup = self.driver.resource("brevel:1", "?mime=text/html").text()
        at = markup.index('src="brevel:') + 5
        name = markup[at:markup.index("?", at)]
        # Escaped, and as the markup writes it (a "+" that a query decoder
        # reads as a space).
        for query in ("?mime=image/svg%2Bxml", "?mime=image/svg+xml"):
            svg = self.driver.resource(name, query)
            self.assertEqual(svg.status, 200, query)
            self.assertIn(svg.header("Content-Type"), ("image/jpeg", "image/jpg"), query)
            self.assertEqual(svg.body[:3], b"\xff\xd8\xff", query)
        self.assertEqual(self.driver.resource("template.js").text()[:2], "//")
        self.assertEqual(self.driver.resource("brevel:embed:ZZZZ", "?mime=image/png").status, 404)

    def test_template_callbacks(self):
        state = self.driver.open(self.paths["spreads"], 1200, 800, position=0)
        positions = fixed_books.skeleton_positions(self.paths["spreads"])
        state = self.driver.open(self.paths["spreads"], 1200, 800, position=positions[1])
        before = records(state)
        # A callback for a shown page changes nothing.
        frames = [r["frame"] for r in state["records"]]
        state = self.driver.call("frameinfo", page=1, id="frameQuen51-9")
        self.assertEqual(records(state), before)
        self.assertEqual([r["frame"] for r in state["records"]], frames)
        # Loaded one after the other, the spread is shown once both are.
        self.driver.call("reset")
        state = self.driver.call("frameinfo", page=2, id="frameQuen51-2")
        self.assertEqual([r["status"] for r in state["records"]], [0, 1])
        state = self.driver.call("frameinfo", page=1, id="frameQuen51-1")
        self.assertEqual([r["status"] for r in state["records"]], [2, 2])
        # A page in neither record changes nothing; a wrong count is refused.
        state = self.driver.call("frameinfo", page=9, id="frameQuen51-3")
        self.assertEqual([r["status"] for r in state["records"]], [2, 2])

    def wait_state(self, test, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            state = self.driver.call("state")
            if test(state):
                return state
            time.sleep(0.05)
        return state

    def test_background_preload(self):
        positions = fixed_books.skeleton_positions(self.paths["spreads"])
        # The paired page is loaded after the reply.
        state = self.driver.open(self.paths["spreads"], 600, 800, position=positions[1])
        self.assertEqual(state["records"][1]["skeleton"], 2)
        state = self.wait_state(lambda s: s["records"][1]["status"] == 1)
        self.assertEqual(state["records"][1]["status"], 1)
        self.assertIn(2, state["frames"].values())
        # Right to left the partner is the page before: the next page follows.
        state = self.driver.open(self.paths["spreads"], 600, 800, ltr=0, position=positions[1])
        self.assertEqual(state["records"][1]["skeleton"], 0)
        state = self.wait_state(lambda s: 2 in s["frames"].values())
        self.assertIn(0, state["frames"].values())
        self.assertIn(2, state["frames"].values())

    def first_queue(self, since, stale=None):
        """The images of the first pre-decode list built after the log
        offset since (each count decrease builds one), other than one of the
        stale images (a list a background load of the page before may still
        build, in either order)."""
        deadline = time.time() + 10
        while time.time() < deadline:
            lines = self.server.log_text()[since:].splitlines()
            starts = [i for i, l in enumerate(lines) if "Start to queue pre-decode" in l]
            for start in starts:
                clear = max(i for i, l in enumerate(lines[:start])
                            if "Clear decode image list" in l)
                images = [l.split("pre-decode: ")[1].split("\x1b")[0]
                          for l in lines[clear:start] if "Append Image" in l]
                if stale is None or sorted(images) != sorted(stale):
                    return images
            time.sleep(0.05)
        return []


    def test_pre_decode_order(self):
        positions = fixed_books.skeleton_positions(self.paths["cole"])
        self.driver.open(self.paths["cole"], 600, 800, position=positions[4])
        for skeleton in range(1, 9):
            self.driver.resource("brevel:%d" % skeleton, "?mime=text/html")
        pictures = {int(k): v["images"] for k, v in self.driver.call("state")["pageData"].items()}
        self.assertTrue(all(pictures[s] for s in (1, 3, 4, 6)))
        # The pre-decoder has seen page 4 (background loads may run it too,
        # and build its list again).
        stale = [e[1:] for e in self.driver.call("decode")]
        # One page forward: the first list built has the page left behind
        # first and the next one last; later ones for the same page do not.
        since = len(self.server.log_text())
        self.driver.call("turn", dir=1)
        self.driver.call("decode")
        self.assertEqual(self.first_queue(since, stale), pictures[4] + pictures[6])
        self.assertEqual([e[1:] for e in self.driver.call("decode")], pictures[6] + pictures[4])
        # Any other move: the next page first.
        self.driver.call("goto", position=positions[2])
        self.assertEqual([e[1:] for e in self.driver.call("decode")], pictures[3] + pictures[1])

    def test_view_fetches_only_the_servers_addresses(self):
        self.driver.open(self.paths["outside"], 600, 800)
        self.assertIn("External resource uri[http://192.0.2.7/", self.server.log_text())


if __name__ == "__main__":
    harness.run(globals())
