"""foliolens against hostile requests: bad and huge numbers, long and
truncated requests, paths that try to leave the book, other methods and 50
connections at once. Every request gets an answer (or a clean close) and
the program stays up; it listens on the loopback address only. One program
start for the file, and one short start with another listen address."""

import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import foliolens_harness as h  # noqa: E402

server = None


def setUpModule():
    global server
    server = h.Server()
    reply = server.request("/command/open_uri?uri=%s&skip_cache=1" % h.book("trees"))
    assert reply.status == 200, reply.status


def tearDownModule():
    if server:
        server.stop()


def raw_exchange(data, port=None, close_write=True, timeout=20):
    """Sends bytes on a fresh connection; what came back before the close."""
    with socket.create_connection(("127.0.0.1", port or server.port), timeout=timeout) as s:
        s.sendall(data)
        if close_write:
            s.shutdown(socket.SHUT_WR)
        out = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                out += chunk
        except (ConnectionResetError, socket.timeout):
            pass
        return out


class HostileTest(unittest.TestCase):
    def assert_alive(self):
        self.assertTrue(server.alive(), server.log_text()[-2000:])
        self.assertEqual(server.request("/option").status, 200)

    def test_bad_and_huge_numbers(self):
        for query in ["width=99999999", "height=2147483648", "width=-2147483649",
                      "font_size=1e400", "font_size=-0", "left_margin=18446744073709551616",
                      "line_spacing=--1", "position=" + "9" * 400, "scroll_horizontally=%00"]:
            reply = server.request("/command/draw_page?" + query)
            self.assertEqual(reply.status, 400, query)
            self.assertIn(b"Invalid parameter value", reply.body, query)
        self.assertEqual(server.request("/table?n=" + "7" * 300).status, 400)
        # The page survives: the next draw has the size it had.
        reply = server.request("/command/draw_page")
        self.assertEqual(h.bmp_info(reply.part("FolioLens_Image"))[:2], (600, -740))
        self.assert_alive()

    def test_long_and_truncated_requests(self):
        for path in ["/command/" + "a" * 60000, "/resource/" + "b" * 60000,
                     "/dom/fragment?index=" + "1" * 60000, "/" + "%" * 30000]:
            try:
                reply = server.request(path)
                self.assertIn(reply.status, (400, 404, 414, 200), path[:20])
                if path.startswith("/command/"):
                    self.assertIn(b"Unknown primitive", reply.body)
            except (ConnectionResetError, BrokenPipeError):
                pass  # the server may refuse the line outright
            self.assert_alive()
        for data in [b"GET /command/draw_pa", b"GET /resource/brevel%3Afl HTTP/1.1\r\nHo",
                     b"GET /command/draw_page HTTP/1.1\r\nContent-Length: 99999\r\n\r\nab",
                     b"\x00\xff\x16\x03\x01garbage\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n"]:
            raw_exchange(data)
            self.assert_alive()

    def test_paths_that_leave_the_book(self):
        with open("/etc/passwd", "rb") as f:
            secret = f.read()[:32]
        for path in ["/resource/..%2F..%2Fetc%2Fpasswd", "/resource/..%2F..%2F..%2Fetc%2Fpasswd",
                     "/resource/%2Fetc%2Fpasswd", "/resource/../../etc/passwd",
                     "/resource/brevel%3Aflow%3A0001%2F..%2F..%2Fetc%2Fpasswd",
                     "/resource/file%3A%2F%2F%2Fetc%2Fpasswd", "/resource/%00%2Fetc%2Fpasswd",
                     "/resource/....//....//etc/passwd", "/resource/%252e%252e%252fetc%252fpasswd"]:
            reply = server.request(path)
            self.assertNotIn(secret, reply.body, path)
            if path.startswith("/resource/") and "/../" not in path:
                self.assertEqual(reply.status, 404, path)
        for path in ["/dom/../../../etc/passwd", "/history/../../etc/passwd",
                     "/command/open_uri/../../etc/passwd"]:
            self.assertNotIn(secret, server.request(path).body, path)
        self.assert_alive()

    def test_other_methods(self):
        for method in ["POST", "PUT", "DELETE", "OPTIONS"]:
            self.assertEqual(server.request("/command/draw_page", method=method).status, 400,
                             method)
            for path in ["/page", "/element", "/dom", "/rendertree", "/option",
                         "/resource/brevel%3Aflow%3A0001", "/", "/viewer/close_viewer"]:
                self.assertEqual(server.request(path, method=method).status, 501,
                                 (method, path))
            self.assertEqual(server.request("/history", method=method).status, 200, method)
        self.assertEqual(server.request("/command/draw_page", method="HEAD").status, 400)
        self.assert_alive()

    def test_fifty_connections_at_once(self):
        paths = ["/command/draw_page", "/command/next_page", "/option",
                 "/resource/brevel%3Aflow%3A0001", "/element"]
        results = [None] * 50
        start = threading.Barrier(50)

        def one(i):
            try:
                conn = server.connection(timeout=120)
                start.wait(30)
                conn.request("GET", paths[i % len(paths)])
                response = conn.getresponse()
                results[i] = (response.status, response.read())
                conn.close()
            except Exception as error:  # noqa: BLE001 - every failure is recorded
                results[i] = ("error", repr(error))

        threads = [threading.Thread(target=one, args=(i,)) for i in range(50)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(180)
        for i, result in enumerate(results):
            self.assertIsNotNone(result, i)
            self.assertIn(result[0], (200, 400, 503), (i, result))
        commands = [r for i, r in enumerate(results) if paths[i % len(paths)].startswith("/command")]
        self.assertTrue(any(r[0] == 200 for r in commands))
        for status, body in commands:
            if status == 503:
                self.assertEqual(body, b"Superseded by a newer request")
        self.assert_alive()
        reply = server.request("/command/draw_page")
        self.assertEqual(reply.status, 200)


class SupersedeTest(unittest.TestCase):
    def exchange(self, size_first, size_second):
        """Sends two commands one right after the other on two connections; their
        status lines. (A gap between them lets a busy machine answer the first,
        whose page now settles within milliseconds, before the second arrives.)"""
        request = b"GET /command/set_parameters?font_size=%d HTTP/1.1\r\nHost: x\r\n\r\n"
        first = socket.create_connection(("127.0.0.1", server.port), timeout=60)
        second = socket.create_connection(("127.0.0.1", server.port), timeout=60)
        try:
            first.sendall(request % size_first)
            second.sendall(request % size_second)
            answers = []
            for conn in (first, second):
                data = b""
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                answers.append(data.split(b"\r\n", 1)[0])
        finally:
            first.close()
            second.close()
        return sorted(answers)

    def test_newer_command_answers_the_waiting_one(self):
        # The first command waits for its page to settle on the screen; the
        # second, sent meanwhile, takes the request record over and the first
        # is answered 503. On a busy machine the first may have been answered
        # before the second arrived (both 200): then the pair is sent again,
        # with new sizes, until the two overlap. Each exchange answers both.
        superseded = [b"HTTP/1.1 200 OK", b"HTTP/1.1 503 Service Unavailable"]
        one_after_other = [b"HTTP/1.1 200 OK", b"HTTP/1.1 200 OK"]
        seen = []
        # Sizes all differ, so that each command asks for a new layout.
        sizes_tried = [(30 + 2 * k, 24 - k) for k in range(12)]
        for sizes in sizes_tried:
            answers = self.exchange(*sizes)
            seen.append(answers)
            self.assertIn(answers, (superseded, one_after_other), seen)
            if answers == superseded:
                break
        self.assertEqual(seen[-1], superseded, seen)
        self.assertIn("Superseded by a newer request", server.log_text())
        self.assertEqual(server.request("/command/draw_page").status, 200)


class ListenTest(unittest.TestCase):
    def test_loopback_only(self):
        # The socket table names the listening address: 127.0.0.1 only.
        port_hex = "%04X" % server.port
        listening = []
        for table in ["/proc/net/tcp", "/proc/net/tcp6"]:
            with open(table) as f:
                for line in f.readlines()[1:]:
                    fields = line.split()
                    local, state = fields[1], fields[3]
                    if local.endswith(":" + port_hex) and state == "0A":
                        listening.append(local)
        self.assertEqual(listening, ["0100007F:" + port_hex])

    def test_another_loopback_address(self):
        other = h.Server(args=["--listen", "127.0.0.2"])
        try:
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", other.port), timeout=5).close()
            conn = h.http.client.HTTPConnection("127.0.0.2", other.port, timeout=30)
            conn.request("GET", "/option")
            self.assertEqual(conn.getresponse().status, 200)
            conn.close()
        finally:
            other.stop()


if __name__ == "__main__":
    h.run(globals())
