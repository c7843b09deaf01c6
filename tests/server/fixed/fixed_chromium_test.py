"""The reader's view against headless Chromium (one start for the file):
the running foliolens opens the team-written books and two corpus books
and turns through them in portrait and landscape; after each step the
driver's picture of the view must match Chromium's shot of the template
the server serves, at the same size, loaded with the same pages by the
same calls. Chromium runs once: while each book is open, everything the
template fetches is copied from the server, and a loopback server per
book (an origin of its own) hands the copies back."""

import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLES = os.environ.get("ORACLES_DIR", os.path.join(HERE, "..", "..", "oracles"))
sys.path.insert(0, os.path.join(HERE, "..", "httpd"))
sys.path.insert(0, ORACLES)
os.environ["FOLIOLENS_FIXED_DRIVER"] = "1"

import chromium_page  # noqa: E402
import fixed_books  # noqa: E402
import foliolens_harness as harness  # noqa: E402

SHARE = os.environ.get("FOLIOLENS_SHARE", os.path.join(HERE, "..", "..", "..", "share",
                                                       "foliolens"))
FWD, BACK = ("turn", 1), ("turn", -1)
PORTRAIT, LANDSCAPE = (600, 800), (1200, 800)

# (book, view size, left to right, first skeleton, moves): each step after
# the open is compared. Portrait and landscape, both reading directions,
# blanks skipped, a spread beside its same-side partner, a size change.
WALKS = [
    ("spreads", PORTRAIT, True, 1, [FWD, FWD]),
    ("spreads", LANDSCAPE, True, 1, [FWD, FWD, ("size",) + PORTRAIT]),
    ("spreads", LANDSCAPE, False, 2, [BACK]),
    ("blankfirst", LANDSCAPE, True, 0, []),
    ("children", LANDSCAPE, True, 0, [("size",) + PORTRAIT, FWD]),
    # Corpus pages the engine draws as Chromium does on their own (its
    # text spacing and its size of an SVG picture in an <img> differ from
    # Chromium's, which no template can hide).
    ("svg", LANDSCAPE, True, 1, []),
    ("cole", PORTRAIT, True, 2, []),
    ("cole", LANDSCAPE, True, 2, []),
]

RESOURCE = re.compile(r'(?:src|href)\s*=\s*"(/fixed/resource/[^"]+)"|'
                      r"url\(\s*['\"]?(/fixed/resource/[^'\")]+)")


def unescape(path):
    return path.replace("&amp;", "&")


class BookCopies(http.server.ThreadingHTTPServer):
    """What the template fetched from the running server for one book,
    served again on a loopback port of its own."""

    daemon_threads = True

    def __init__(self):
        self.files = {}
        self.missing = []
        super().__init__(("127.0.0.1", 0), CopyHandler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def origin(self):
        return "http://127.0.0.1:%d" % self.server_address[1]


class CopyHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        found = self.server.files.get(self.path)
        if found is None:
            if self.path != "/favicon.ico":
                self.server.missing.append(self.path)
            self.send_error(404)
            return
        status, kind, body = found
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


# A case page: the template in a frame of the view's size, loaded as the
# reader loads it once the template is there.
CASE_PAGE = """<!DOCTYPE html><html><body style="margin:0;overflow:hidden">
<iframe id="t" scrolling="no" style="border:0;display:block;width:%(w)dpx;height:%(h)dpx"
 src="/fixed/resource/frameTemplate.html?mime=text/html"></iframe>
<script>
document.getElementById('t').onload = function () {
  var w = document.getElementById('t').contentWindow;
  %(calls)s
};
</script></body></html>"""


def js_text(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def template_calls(state, ltr):
    """The calls the reader makes for the state's shown pages."""
    calls = []
    if state["bookType"] == "children" and state["contentWidth"] > 0:
        calls.append("w.setContentResolution(%d, %d);" % (state["contentWidth"],
                                                          state["contentHeight"]))
    shown = [r for r in state["records"] if r["status"] == 2]
    size = "%d, %d, %d, ''" % (state["width"], state["height"], 1 if ltr else 0)
    if state["two"]:
        a, b = state["records"][0], state["records"][1]
        calls.append("w.loadTwoPages(%d, %d, %s, %s, %s);" % (
            a["skeleton"], b["skeleton"], js_text(a["property"]), js_text(b["property"]), size))
    else:
        calls.append("w.loadPage(%d, %s, %s);" % (shown[0]["skeleton"],
                                                   js_text(shown[0]["property"]), size))
    return "\n  ".join(calls)


class FixedChromiumTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fixed-chromium-")
        cls.keep = False
        cls.paths = fixed_books.write_fixtures(cls.folder)
        cls.paths["svg"] = harness.book("svg-in-spine")
        cls.paths["cole"] = harness.book("cole-voyage-of-life")
        # The window is a square of the screen's longer side: room for both
        # orientations.
        cls.server = harness.Server(width=LANDSCAPE[0], height=LANDSCAPE[1],
                                    args=["--share-dir", SHARE])
        cls.driver = fixed_books.Driver(cls.server)
        deadline = time.time() + 60
        while not cls.driver.call("state")["templateLoaded"] and time.time() < deadline:
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        # The pictures stay for a look when a step differs.
        if not cls.keep:
            shutil.rmtree(cls.folder, ignore_errors=True)

    def copy(self, copies, path):
        """Copies path and what it names from the running server."""
        pending = [path]
        while pending:
            path = pending.pop()
            if path in copies.files:
                continue
            reply = self.server.request(path)
            kind = reply.header("Content-Type") or "application/octet-stream"
            copies.files[path] = (reply.status, kind, reply.body)
            if reply.status == 200 and ("html" in kind or "css" in kind):
                for match in RESOURCE.finditer(reply.body.decode("utf-8", "replace")):
                    pending.append(unescape(match.group(1) or match.group(2)))

    def walk(self, copies, book, size, ltr, start, moves):
        """The steps of one walk: (label, state, engine PNG bytes)."""
        path = self.paths[book]
        positions = fixed_books.skeleton_positions(path)
        state = self.driver.open(path, size[0], size[1], ltr=1 if ltr else 0,
                                 position=positions[start])
        label = "%s %dx%d %s from %d" % (book, size[0], size[1], "ltr" if ltr else "rtl", start)
        steps = []
        for move in [None] + moves:
            if move is not None:
                label += " " + ",".join(str(m) for m in move)
                if move[0] == "turn":
                    state = self.driver.call("turn", dir=move[1])
                else:
                    state = self.driver.call("size", width=move[1], height=move[2])
            self.assertEqual(state["result"], 0, label)
            for record in state["records"]:
                if record["status"] == 2:
                    self.copy(copies, "/fixed/resource/brevel:%d?mime=text/html&remote"
                              % record["skeleton"])
            steps.append((label, state, self.driver.call("shot"), template_calls(state, ltr)))
        return steps

    def test_view_matches_chromium_on_the_same_template(self):
        scratch = tempfile.mkdtemp(prefix="shots-", dir=self.folder)
        copies, steps = {}, []
        for book, size, ltr, start, moves in WALKS:
            if book not in copies:
                copies[book] = BookCopies()
                for name in ("frameTemplate.html?mime=text/html", "template.js"):
                    self.copy(copies[book], "/fixed/resource/" + name)
            steps += [(book,) + s for s in self.walk(copies[book], book, size, ltr, start, moves)]
        frames = []
        for i, (book, label, state, png, calls) in enumerate(steps):
            page = "/case-%d.html" % i
            body = CASE_PAGE % dict(w=state["width"], h=state["height"], calls=calls)
            copies[book].files[page] = (200, "text/html", body.encode())
            frames.append('<iframe scrolling="no" style="border:0;display:block;width:%dpx;'
                          'height:%dpx" src="%s%s"></iframe>' % (
                              state["width"], state["height"], copies[book].origin(), page))
            with open(os.path.join(scratch, "engine-%d.png" % i), "wb") as f:
                f.write(png)
        outer = os.path.join(scratch, "outer.html")
        with open(outer, "w") as f:
            f.write('<!DOCTYPE html><html><body style="margin:0;overflow:hidden">%s</body></html>'
                    % "".join(frames))
        shot = self.chromium_shot(scratch, outer, max(s[2]["width"] for s in steps),
                                  sum(s[2]["height"] for s in steps))
        for copy in copies.values():
            copy.shutdown()
        self.assertEqual([m for c in copies.values() for m in c.missing], [])
        top = 0
        for i, (book, label, state, _, _) in enumerate(steps):
            w, h = state["width"], state["height"]
            theirs = os.path.join(scratch, "chromium-%d.png" % i)
            subprocess.run(["convert", shot, "-crop", "%dx%d+0+%d" % (w, h, top), "+repage",
                            theirs], check=True)
            top += h
            with self.subTest(step=label):
                args = ([] if book in fixed_books.FIXTURES else ["-chapter"]) + [
                    os.path.join(scratch, "engine-%d.png" % i), theirs]
                done = subprocess.run([sys.executable, os.path.join(ORACLES, "chromium_page.py"),
                                       "compare"] + args, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT)
                print(label, done.stdout.decode().strip())
                if done.returncode != 0:
                    type(self).keep = True
                self.assertEqual(done.returncode, 0, done.stdout.decode() + " " + scratch)

    def chromium_shot(self, scratch, outer, width, height):
        program = chromium_page.chromium()
        self.assertTrue(program, "Chromium is not installed")
        raw = os.path.join(scratch, "chromium.png")
        command = [program] + chromium_page.FLAGS + [
            "--user-data-dir=" + os.path.join(scratch, "profile"), "--font-render-hinting=none",
            "--disable-lcd-text", "--hide-scrollbars", "--force-device-scale-factor=1",
            "--disable-features=IsolateOrigins,site-per-process",
            "--window-size=%d,%d" % (width, height),
            "--virtual-time-budget=%d" % chromium_page.SHOT_VIRTUAL_TIME_MS,
            "--screenshot=" + raw, "file://" + outer]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        env = dict(os.environ, FONTCONFIG_FILE=os.path.abspath(chromium_page.FONTS_CONF))
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                       timeout=300, check=True)
        return raw


if __name__ == "__main__":
    harness.run(globals())
