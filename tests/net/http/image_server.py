#!/usr/bin/env python3
"""Loopback HTTP server for the image download tests.

Usage: image_server.py <folder> <port file>
Serves the files of <folder> on 127.0.0.1 (404 for anything else), writes
the port to the port file once listening, and serves until killed.
"""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


os.chdir(sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
tmp = sys.argv[2] + ".tmp"
with open(tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.rename(tmp, sys.argv[2])
server.serve_forever()
