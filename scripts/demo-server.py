#!/usr/bin/env python3
"""The demo's page server step: starts foliolens under its own Xvfb display
(as the server tests do), opens BOOK over loopback HTTP, turns to the next
page and writes the two page images the replies carry into OUT_DIR as
server-page-1.bmp and server-page-2.bmp. Prints what each reply said.

    scripts/demo-server.py FOLIOLENS BOOK OUT_DIR
"""

import os
import sys
import urllib.parse

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "server", "httpd"))

import foliolens_harness as harness  # noqa: E402


def show(path, reply, out):
    status = reply.header("FolioLens_Status")
    if reply.status != 200 or status != "OK":
        print("GET %s: HTTP %d, %s: %s" % (path, reply.status, status, reply.text()[:200]))
        return False
    image = reply.part("FolioLens_Image")
    width, height, bits, _ = harness.bmp_info(image)
    elements = reply.part("FolioLens_Element").decode("utf-8", "replace").splitlines()
    with open(out, "wb") as f:
        f.write(image)
    print("GET %s: HTTP 200, status OK, a %dx%d page of %d-bit grey (%s), %d element lines"
          % (path, width, abs(height), bits, os.path.basename(out), len(elements)))
    return True


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: scripts/demo-server.py FOLIOLENS BOOK OUT_DIR")
    harness.BINARY = os.path.abspath(sys.argv[1])
    book, out_dir = os.path.abspath(sys.argv[2]), sys.argv[3]
    server = harness.Server()
    try:
        print("foliolens listens on 127.0.0.1:%d" % server.port)
        steps = [("/command/open_uri?uri=" + urllib.parse.quote(book, safe="/"), "server-page-1.bmp"),
                 ("/command/next_page", "server-page-2.bmp")]
        for path, name in steps:
            if not show(path, server.request(path), os.path.join(out_dir, name)):
                return 1
    finally:
        server.stop()
    print("foliolens stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
