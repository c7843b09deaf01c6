"""A private Xvfb display for a test, on a display number of its own.

Xvfb's -displayfd alone makes the server try numbers from 0 upward, and a
server trying a number that another one already serves removes that
server's socket file before it gives up: under a full test run, displays
that had just started could no longer be reached. Every test display is
therefore started on an explicit number (a free one picked here), which
Xvfb locks before it opens any socket; -displayfd then only tells when
the server is ready, and a number taken meanwhile makes it end at once,
so the next number is tried."""

import os
import subprocess

FIRST = 100   # clear of the numbers desktops and plain Xvfb runs take
SPAN = 800


def _taken(number):
    return (os.path.exists("/tmp/.X%d-lock" % number) or
            os.path.exists("/tmp/.X11-unix/X%d" % number))


def start(width, height, extra=(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL):
    """(process, ":N") of an Xvfb server of one screen of width x height
    at 24 bits, ready for clients; RuntimeError when none could start."""
    offset = os.getpid() % SPAN
    for step in range(SPAN):
        number = FIRST + (offset + step) % SPAN
        if _taken(number):
            continue
        read, write = os.pipe()
        process = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write), "-screen", "0",
             "%dx%dx24" % (width, height), "-nolisten", "tcp"] + list(extra),
            pass_fds=(write,), stdout=stdout, stderr=stderr)
        os.close(write)
        said = b""
        while not said.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            said += chunk
        os.close(read)
        if said.strip() == str(number).encode():
            return process, ":%d" % number
        process.wait()
    raise RuntimeError("no Xvfb display could be started")
