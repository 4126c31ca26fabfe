#!/usr/bin/env python3
"""Loopback HTTP server for the HTTP client tests.

Usage: http_server.py <port file> <log file>
Listens on 127.0.0.1 on a free port, writes the port to the port file and
serves until killed. Each handled request appends one line to the log file:
"<method> <path> <in-flight count at its start> <body or ->".
"""
import http.server
import sys
import threading
import time

lock = threading.Lock()
in_flight = 0
log_path = sys.argv[2]


def log(line):
    with lock:
        with open(log_path, "a") as f:
            f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, code, body, headers=(), length=True):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        global in_flight
        with lock:
            in_flight += 1
            seen = in_flight
        try:
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length) if length else b""
            log("%s %s %d %s" % (self.command, self.path, seen, body.decode("latin-1") or "-"))
            self.route(body)
        finally:
            with lock:
                in_flight -= 1

    def route(self, body):
        p = self.path
        if p == "/text":
            self.answer(200, b"hello there")
        elif p == "/nolength":
            self.answer(200, b"no length given", length=False)
        elif p == "/empty":
            self.answer(200, b"")
        elif p == "/dup":
            self.answer(200, b"dup", headers=[("X-Dup", "first"), ("X-Dup", "second"), ("X-Other", "o")])
        elif p == "/missing":
            self.answer(404, b"nope")
        elif p == "/partial":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"only ten b")
            self.wfile.flush()
        elif p == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(4 * 500))
            self.end_headers()
            for i in range(4):
                self.wfile.write(bytes([ord("a") + i]) * 500)
                self.wfile.flush()
                # long enough for a loaded machine's game to see each part,
                # even when its first frame (which makes the GL context)
                # takes over a second
                time.sleep(1.2)
        elif p.startswith("/hold"):
            time.sleep(0.4)
            self.answer(200, p.encode())
        elif p == "/trickle":
            # two bytes a second of a long answer: never a stall, never done
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(60):
                    self.wfile.write(b"tt")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass  # the client gave up
        elif p == "/stall":
            # never answers; the client has to give up by itself
            time.sleep(120)
        elif p.startswith("/big"):
            size = int(p[4:] or "102400")
            self.answer(200, b"x" * size)
        elif p.startswith("/stream"):
            # a long answer sent a megabyte at a time: byte i is i % 251
            size = int(p[7:])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            block = bytes(i % 251 for i in range(251 * 4178))  # about 1 MiB, whole periods
            sent = 0
            try:
                while sent < size:
                    n = min(len(block), size - sent)
                    self.wfile.write(block[:n])
                    sent += n
            except OSError:
                pass  # the client gave up
        elif p.startswith("/longpoll"):
            # holds the request open, saying nothing, before it answers
            time.sleep(float(p[9:]))
            self.answer(200, b"news")
        elif p.startswith("/drip"):
            # one byte every half second for the given seconds
            count = int(float(p[5:]) * 2)
            self.send_response(200)
            self.send_header("Content-Length", str(count))
            self.end_headers()
            for _ in range(count):
                self.wfile.write(b"d")
                self.wfile.flush()
                time.sleep(0.5)
        elif p == "/echo":
            self.answer(200, body, headers=[("X-Method", self.command),
                                            ("X-Type", self.headers.get("Content-Type", "-")),
                                            ("X-Custom", self.headers.get("X-Custom", "-")),
                                            ("X-Accept", self.headers.get("Accept", "-"))])
        else:
            self.answer(404, b"unknown")

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any
    do_post = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128


server = Server(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
