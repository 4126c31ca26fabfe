#!/usr/bin/env python3
"""Writes an audio-group file: "FORM", its size, then one AUDO chunk whose
entry offsets count from the start of the file.

Usage: make_audiogroup.py <out file> <sample file>... ; a sample named "-"
writes an empty (0) offset; "--tag XXXX" replaces the chunk tag (for damaged
files).
"""
import struct
import sys


def build(samples, tag=b"AUDO"):
    count = len(samples)
    header = 16
    table = 4 + 4 * count
    offsets, blobs = [], b""
    at = header + table
    for s in samples:
        if s is None:
            offsets.append(0)
            continue
        offsets.append(at + len(blobs))
        blobs += struct.pack("<I", len(s)) + s
    body = struct.pack("<I", count) + b"".join(struct.pack("<I", o) for o in offsets) + blobs
    chunk = tag + struct.pack("<I", len(body)) + body
    return b"FORM" + struct.pack("<I", len(chunk)) + chunk


def main():
    args = sys.argv[1:]
    tag = b"AUDO"
    if len(args) >= 2 and args[0] == "--tag":
        tag = args[1].encode()[:4].ljust(4, b" ")
        args = args[2:]
    if not args:
        print(__doc__)
        return 2
    samples = [None if p == "-" else open(p, "rb").read() for p in args[1:]]
    with open(args[0], "wb") as f:
        f.write(build(samples, tag))
    return 0


if __name__ == "__main__":
    sys.exit(main())
