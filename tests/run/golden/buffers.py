#!/usr/bin/env python3
"""Checks the files and digests of the buffers golden game (run folder given)."""
import base64
import glob
import hashlib
import os
import struct
import sys

run = sys.argv[1]
expected = bytearray(32)
struct.pack_into("<B", expected, 0, 200)
struct.pack_into("<h", expected, 4, -3)
struct.pack_into("<f", expected, 8, 1.5)
expected[12:18] = b"kinet\0"
struct.pack_into("<d", expected, 20, 0.1)
struct.pack_into("<I", expected, 28, 4000000000)
expected = bytes(expected)


def find(name):
    hits = glob.glob(os.path.join(run, "save", "**", name), recursive=True)
    return open(hits[0], "rb").read() if len(hits) == 1 else None


lines = open(os.path.join(run, "out.txt")).read().split("\n")
problems = []
if find("plain.bin") != expected:
    problems.append("plain.bin")
if find(os.path.join("default", "async.bin")) != expected[:8]:
    problems.append("default/async.bin")
if lines[6] != hashlib.md5(expected).hexdigest():
    problems.append("buffer_md5")
if lines[7] != base64.b64encode(expected[:16]).decode():
    problems.append("buffer_base64_encode")
if lines[10] != hashlib.md5("abc".encode("utf-16-le")).hexdigest():
    problems.append("md5_string_unicode")
if lines[11] != hashlib.sha1(b"abc").hexdigest():
    problems.append("sha1_string_utf8")
if lines[12] != base64.b64encode(b"kinet").decode():
    problems.append("base64_encode")
print("ok" if not problems else "bad: " + ", ".join(problems))
