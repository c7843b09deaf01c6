#!/usr/bin/env python3
"""Load benchmark of foliolens on loopback (not a test).

Opens a book in the real program under its own Xvfb display, turns at most
--pages pages or for at most --seconds seconds, and reports pages per
second; then the open time with "skip_cache", and after a close and a
restart the open time answered from the render cache. For comparison it
times `mutool draw` on the source EPUB at the same page size.
Target: foliolens turns at least a quarter as many pages a second as
mutool draws.

Usage: server_load.py --foliolens BIN --book BOOK.qxj3 --epub BOOK.epub
                      [--pages 500] [--seconds 60] [--width 600] [--height 800]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "server", "httpd"))
import foliolens_harness as h  # noqa: E402


def first_position(reply):
    for line in reply.part("FolioLens_Element").decode("utf-8", "replace").split("\n")[1:]:
        fields = line.split(" ")
        if len(fields) > 1 and fields[0].isdigit():
            return int(fields[0])
    return 0


def timed(call):
    start = time.perf_counter()
    result = call()
    return result, time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--foliolens", required=True)
    parser.add_argument("--book", required=True)
    parser.add_argument("--epub", required=True)
    parser.add_argument("--pages", type=int, default=500)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--width", type=int, default=600)
    parser.add_argument("--height", type=int, default=800)
    args = parser.parse_args()
    h.BINARY = os.path.abspath(args.foliolens)
    folder = tempfile.mkdtemp(prefix="foliolens-load-")
    page_height = args.height - 60
    try:
        server = h.Server(args.width, args.height, folder=folder)
        try:
            opened, open_fresh = timed(lambda: server.request(
                "/command/open_uri?uri=%s&skip_cache=1" % args.book))
            if opened.status != 200 or opened.header("FolioLens_ErrorID"):
                sys.exit("open failed: %d %r" % (opened.status, opened.body[:200]))
            pages, last = 0, opened
            shown = opened  # the page the reader shows, which the close keeps
            start = time.perf_counter()
            while pages < args.pages and time.perf_counter() - start < args.seconds:
                reply = server.request("/command/next_page")
                if reply.status != 200 or reply.header("FolioLens_ErrorID"):
                    break
                shown = reply
                # The end of the book: no further page, or a turn that
                # does not move forward.
                if first_position(reply) <= first_position(last):
                    break
                pages += 1
                last = reply
                if b"NextPage False" in reply.part("FolioLens_Element"):
                    break
            turning = time.perf_counter() - start
            position = first_position(shown)
            server.request("/command/close_uri")
            server.wait_exit()
        finally:
            server.stop()
        server = h.Server(args.width, args.height, folder=folder)
        try:
            cached, open_cached = timed(lambda: server.request(
                "/command/open_uri?uri=%s&position=%d" % (args.book, position)))
            hit = cached.status == 200 and cached.header("FolioLens_Memory") is None
        finally:
            server.stop()

        out = os.path.join(folder, "mutool")
        os.makedirs(out)
        drawn = max(pages, 1)
        _, mutool_time = timed(lambda: subprocess.run(
            ["mutool", "draw", "-q", "-F", "png", "-r", "72", "-W", str(args.width), "-H",
             str(page_height), "-o", os.path.join(out, "page%d.png"), args.epub,
             "1-%d" % drawn], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        drawn = len(os.listdir(out))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    server_rate = pages / turning if turning > 0 else 0
    mutool_rate = drawn / mutool_time if mutool_time > 0 else 0
    print("foliolens: %d pages in %.3f s: %.1f pages/s" % (pages, turning, server_rate))
    print("open with skip_cache: %.1f ms" % (open_fresh * 1000))
    print("open from the render cache: %.1f ms (%s)" % (open_cached * 1000,
                                                        "hit" if hit else "MISS"))
    print("mutool draw: %d pages in %.3f s: %.1f pages/s" % (drawn, mutool_time, mutool_rate))
    if mutool_rate > 0:
        ratio = server_rate / mutool_rate
        print("ratio: %.2f of mutool's rate (target 0.25): %s"
              % (ratio, "met" if ratio >= 0.25 else "NOT met"))


if __name__ == "__main__":
    main()
