#!/usr/bin/env python3
"""Loopback server for the tests that end a game while transfers run.

Usage: hangup_server.py <port file> <marker file>
Listens on 127.0.0.1 on a free port, writes the port to the port file and
serves until killed. A connection that opens with a TLS handshake record is
read, marked by creating the marker file, and hung up on; a plain HTTP
request is answered with a long body trickled two bytes a second, which
never stalls and never ends within the client's time limits.
"""
import os
import socket
import sys
import threading
import time

marker = sys.argv[2]


def serve(conn):
    try:
        first = conn.recv(4096)
        if first[:1] == b"\x16":
            open(marker, "w").close()
            return
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n")
        for _ in range(120):
            conn.sendall(b"tt")
            time.sleep(1)
    except OSError:
        pass  # the client went away
    finally:
        conn.close()


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(64)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
while True:
    conn, _ = listener.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
