"""foliolens's render cache over HTTP: a book closed on a page is answered
from the cache when it is opened again with the same settings (in a new
run, since the close ends the program), the same page is rendered behind
that reply, a command sent meanwhile waits for that rendering and gets the
fresh page, and other settings are rendered. Two program starts, one
folder."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import foliolens_harness as h  # noqa: E402

sys.path.insert(0, h.ORACLES)
import element_list  # noqa: E402


def element_starts(reply):
    items = element_list.read(reply.part("FolioLens_Element").decode("utf-8"))
    return [int(i[1]) for i in items if i[0] == "element"]


class RenderCacheTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="foliolens-cache-")
        # First run: open, turn once, close on that page.
        first = h.Server(folder=cls.folder)
        try:
            uri = h.book("trees")
            cls.opened = first.request("/command/open_uri?uri=%s" % uri)
            cls.closed_page = first.request("/command/next_page")
            cls.close = first.request("/command/close_uri")
            cls.first_exit = first.wait_exit()
        finally:
            first.stop()
        cls.position = element_starts(cls.closed_page)[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_reopen_from_the_cache(self):
        self.assertEqual(self.first_exit, 0)
        self.assertEqual(len(os.listdir(os.path.join(self.folder, "cache"))), 1)
        second = h.Server(folder=self.folder, args=["-d"])
        try:
            open_path = "/command/open_uri?uri=%s&position=%d" % (h.book("trees"), self.position)
            cached, turned = h.pipelined(second.port, [open_path, "/command/next_page"])
            # The cached reply: the closed page's bytes, without the
            # memory figure of a rendered reply.
            self.assertEqual(cached.status, 200)
            self.assertEqual(cached.part("FolioLens_Element"),
                             self.closed_page.part("FolioLens_Element"))
            self.assertEqual(cached.part("FolioLens_Image"),
                             self.closed_page.part("FolioLens_Image"))
            self.assertIsNone(cached.header("FolioLens_Memory"))
            self.assertIsNotNone(self.closed_page.header("FolioLens_Memory"))
            # The command sent meanwhile waited for the background rendering
            # and turned from the page that rendering produced.
            self.assertEqual(turned.status, 200, turned.body[:200])
            self.assertGreater(element_starts(turned)[0], self.position)
            log = second.log_text()
            delayed = log.index("DELAY CURRENT REQUEST")
            done = log.index(">>> BACKGROUND RENDERING AFTER CACHED RESPONSE DONE <<<")
            replayed = log.index("Call Handler Function with")
            self.assertLess(delayed, done)
            self.assertLess(done, replayed)
            self.assertLess(replayed, log.index("[C] Next Page"))
            # The replay is recorded once (the first run recorded its own).
            with open(os.path.join(self.folder, "history.txt")) as f:
                self.assertEqual(f.read().count("/command/next_page\n"), 2)

            # "skip_cache" renders too, although the settings match.
            fresh = second.request("/command/open_uri?uri=%s&position=%d&skip_cache=1"
                                   % (h.book("trees"), self.position))
            self.assertIsNotNone(fresh.header("FolioLens_Memory"))
            self.assertEqual(fresh.part("FolioLens_Element"),
                             self.closed_page.part("FolioLens_Element"))
            # Another zoom is rendered, not taken from the cache.
            zoomed = second.request("/command/open_uri?uri=%s&position=%d&font_size=36"
                                    % (h.book("trees"), self.position))
            self.assertEqual(zoomed.status, 200)
            self.assertIsNotNone(zoomed.header("FolioLens_Memory"))
            self.assertNotEqual(zoomed.part("FolioLens_Image"),
                                self.closed_page.part("FolioLens_Image"))
        finally:
            second.stop()

    def test_corrupt_cache_file_is_a_miss(self):
        folder = tempfile.mkdtemp(prefix="foliolens-cache-bad-")
        try:
            shutil.copytree(os.path.join(self.folder, "cache"), os.path.join(folder, "cache"))
            name = os.listdir(os.path.join(folder, "cache"))[0]
            path = os.path.join(folder, "cache", name)
            with open(path, "r+b") as f:
                data = bytearray(f.read())
                data[len(data) // 2] ^= 0xFF
                f.seek(0)
                f.write(data[: len(data) - 7])
                f.truncate()
            server = h.Server(folder=folder)
            try:
                reply = server.request("/command/open_uri?uri=%s&position=%d"
                                       % (h.book("trees"), self.position))
                self.assertEqual(reply.status, 200)
                self.assertIsNotNone(reply.header("FolioLens_Memory"))
                self.assertEqual(reply.part("FolioLens_Element"),
                                 self.closed_page.part("FolioLens_Element"))
            finally:
                server.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    h.run(globals())
