"""The page-specific stylesheet rules of the fixed-layout reader in the
running foliolens, in a server of their own: once a book asks for a second
stylesheet, filtering stops for the rest of the process."""

import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "httpd"))
os.environ["FOLIOLENS_FIXED_DRIVER"] = "1"

import fixed_books  # noqa: E402
import foliolens_harness as harness  # noqa: E402

SHARE = os.environ.get("FOLIOLENS_SHARE", os.path.join(HERE, "..", "..", "..", "share",
                                                       "foliolens"))


class FixedStylesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="fixed-styles-")
        cls.paths = {}
        for name, second in (("panels", False), ("switch", True)):
            epub = os.path.join(cls.folder, name + ".epub")
            fixed_books.write_epub(epub, ["page-spread-left", "page-spread-right", "", ""],
                                   meta={"region-mag": "true"}, second_style=second)
            cls.paths[name] = fixed_books.convert(epub)
        cls.server = harness.Server(args=["--share-dir", SHARE])
        cls.driver = fixed_books.Driver(cls.server)
        deadline = time.time() + 60
        while not cls.driver.call("state")["templateLoaded"] and time.time() < deadline:
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def stylesheet_name(self, book, skeleton):
        markup = self.driver.resource("brevel:%d" % skeleton, "?mime=text/html").text()
        at = markup.index('href="brevel:flow:') + 6
        return markup[at:markup.index("?", at)]

    def test_stylesheet_rules_of_each_page(self):
        book = self.paths["panels"]
        self.driver.open(book, 600, 800, lock="portrait", position=0)
        name = self.stylesheet_name(book, 1)
        self.driver.resource("brevel:2", "?mime=text/html")
        others = "  body{margin:0}media print{p{color:red}"
        cases = [(1, others + "#p1 .a{color:red}"), (2, others + "#p2 .b{color:blue}"),
                 (7, others)]
        for sid, expected in cases:
            reply = self.driver.resource(name, "?mime=text/css&sid=%d" % sid)
            # The converter may respace the stylesheet; the rules are what count.
            self.assertEqual(reply.text().split(), expected.split(), sid)
            self.assertIsNone(reply.header("Cache-Control"), sid)
        # Unlocked clients get the whole stylesheet, cacheable.
        self.driver.open(book, 600, 800, lock="unlocked")
        reply = self.driver.resource(name, "?mime=text/css&sid=1")
        self.assertIn("#p2 .b{color:blue}", reply.text())
        self.assertEqual(reply.header("Cache-Control"), "max-age=31536000")


    def test_stylesheet_switch_stops_filtering(self):
        book = self.paths["switch"]
        self.driver.open(book, 600, 800, lock="portrait")
        first = self.stylesheet_name(book, 0)
        second = self.stylesheet_name(book, 3)
        self.assertNotEqual(first, second)
        self.assertNotIn("#p2 .b", self.driver.resource(first, "?mime=text/css&sid=0").text())
        self.driver.resource(second, "?mime=text/css&sid=1")
        self.assertIn("#p2 .b", self.driver.resource(first, "?mime=text/css&sid=0").text())


if __name__ == "__main__":
    harness.run(globals())
