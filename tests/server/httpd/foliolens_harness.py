"""The real foliolens program under its own Xvfb display, driven over
loopback HTTP with http.client: one program start per test file, many
requests per start. Also small readers of the replies: the parts that
the "OFFSET LENGTH" headers name and the BMP header of a page image."""

import http.client
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import xvfb_display  # noqa: E402

BINARY = os.environ.get("FOLIOLENS", "")
BOOKS = os.environ.get("SDK_BOOKS_DIR", "")
ORACLES = os.environ.get("ORACLES_DIR", "")


def book(name):
    return os.path.join(BOOKS, name + ".qxj3")


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers  # (name, value) pairs in the order sent
        self.body = body

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def names(self):
        return [key for key, _ in self.headers]

    def part(self, name):
        """The body bytes that an "OFFSET LENGTH" header names."""
        offset, length = (int(v) for v in self.header(name).split(" "))
        return self.body[offset:offset + length]

    def text(self):
        return self.body.decode("utf-8", "replace")


def bmp_info(data):
    """(width, height, bits per pixel, pixel offset) of a BMP, height
    negative for rows from the top."""
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    return width, height, bits, offset


class Server:
    """One program run: Xvfb, then foliolens in a private folder."""

    def __init__(self, width=600, height=800, args=(), config=None, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="foliolens-http-")
        self.own_folder = folder is None
        os.makedirs(os.path.join(self.folder, "cache"), exist_ok=True)
        self.config = os.path.join(self.folder, "TAVO8_DEBUG")
        if config is not None:
            with open(self.config, "w") as f:
                f.write(config)
        self.port_file = os.path.join(self.folder, "port")
        if os.path.exists(self.port_file):
            os.remove(self.port_file)
        self.history = os.path.join(self.folder, "history.txt")
        self.log_path = os.path.join(self.folder, "server.log")
        self.xvfb = None
        self.process = None
        self.log = open(self.log_path, "wb")
        self._start_display(width, height)
        env = dict(os.environ, DISPLAY=self.display)
        command = [BINARY, "--port-file", self.port_file, "--cache-dir",
                   os.path.join(self.folder, "cache"), "--history-file", self.history,
                   "--config", self.config] + list(args)
        try:
            self.process = subprocess.Popen(command, cwd=self.folder, env=env, stdout=self.log,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            self.port = self._wait_port()
        except BaseException:
            # A program that does not start leaves no display behind.
            self.stop(check=False)
            raise

    def _start_display(self, width, height):
        self.xvfb, self.display = xvfb_display.start(width, height)

    def _wait_port(self, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("foliolens ended at start:\n" + self.log_text()[-3000:])
            try:
                with open(self.port_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    return int(text)
            except OSError:
                pass
            time.sleep(0.05)
        raise RuntimeError("no port file:\n" + self.log_text()[-3000:])

    def log_text(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def connection(self, timeout=60):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, path, method="GET", timeout=60, body=None):
        conn = self.connection(timeout)
        try:
            conn.request(method, path, body=body)
            response = conn.getresponse()
            return Reply(response.status, response.getheaders(), response.read())
        finally:
            conn.close()

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, seconds=30):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, check=True):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None
        self.log.close()
        with open(self.log_path, "rb") as f:
            log = f.read().decode("utf-8", "replace")
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)
        if not check:
            return
        # What the sanitizer builds report goes to the program's output.
        for mark in ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"):
            if mark in log:
                at = log.index(mark)
                raise AssertionError("foliolens reported: " + log[max(0, at - 200):at + 3000])


def run(module_globals):
    """unittest's main with a closing line that names the counts."""
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[module_globals["__name__"]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(0 if result.wasSuccessful() else 1)


def pipelined(port, paths, timeout=60):
    """Sends GET requests for all paths in one write on one connection (so
    that each is read right after the previous reply has been sent) and
    returns the replies in order."""
    import socket
    data = b"".join(b"GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % p.encode() for p in paths)
    replies = []
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        buffer = b""
        while len(replies) < len(paths):
            while b"\r\n\r\n" not in buffer:
                chunk = s.recv(65536)
                if not chunk:
                    return replies
                buffer += chunk
            head, buffer = buffer.split(b"\r\n\r\n", 1)
            lines = head.decode("iso-8859-1").split("\r\n")
            status = int(lines[0].split(" ")[1])
            headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]]
            length = int(dict((k.lower(), v) for k, v in headers).get("content-length", "0"))
            while len(buffer) < length:
                chunk = s.recv(65536)
                if not chunk:
                    break
                buffer += chunk
            replies.append(Reply(status, headers, buffer[:length]))
            buffer = buffer[length:]
    return replies
