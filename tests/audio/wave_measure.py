#!/usr/bin/env python3
"""Measures a 16-bit PCM WAVE file (plain or extensible format) in windows of
10 ms: the sample rate on the first line, then one line per window with its
RMS (full scale = 1.0) and its count of zero crossings, over the first
channel.

Usage: wave_measure.py <file.wav>
"""
import array
import math
import struct
import sys


def read_wave(path):
    """(channels, rate, samples) of a 16-bit PCM file; raises ValueError."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    at, fmt, pcm = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            pcm = body
        at += 8 + size + (size & 1)
    if fmt is None or pcm is None:
        raise ValueError("missing fmt or data chunk")
    code, channels, rate, _, _, bits = fmt
    if code not in (1, 0xFFFE) or bits != 16:
        raise ValueError("not 16-bit PCM")
    samples = array.array("h")
    samples.frombytes(pcm[:len(pcm) - len(pcm) % 2])
    return channels, rate, samples


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    try:
        channels, rate, samples = read_wave(sys.argv[1])
    except (OSError, ValueError, struct.error) as e:
        print(e, file=sys.stderr)
        return 1
    if sys.byteorder == "big":
        samples.byteswap()
    first = samples[::channels]
    window = rate // 100
    print(rate)
    for start in range(0, len(first) - window + 1, window):
        part = first[start:start + window]
        rms = math.sqrt(sum(s * s for s in part) / window) / 32768.0
        crossings = sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
        print("%.6f %d" % (rms, crossings))
    return 0


if __name__ == "__main__":
    sys.exit(main())
