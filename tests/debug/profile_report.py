#!/usr/bin/env python3
"""Reads a profiler report and prints what it found, one fact per line:
"header <os>", "frames <n>", "totals <count of total lines>", then
"row <name> <calls>" per row (calls = CALLS/FRAME x frames, rounded) and
"error <why>" for anything malformed."""
import re
import sys


def main(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    m = re.fullmatch(r"(.*) \(([^()]*)\)", lines[0])
    if not m or lines[1] != "":
        print("error header")
        return
    print("header", m.group(2))
    totals = {}
    for line in lines[2:6]:
        label, value = line[:30].rstrip(), line[31:]
        totals[label] = float(value)
    if list(totals) != ["Frame Count:", "Frame total ms:", "Average frame time(ms):", "Average step time(ms):"]:
        print("error totals", list(totals))
        return
    frames = int(totals["Frame Count:"])
    print("frames", frames)
    if lines[6] != "" or lines[7].split() != ["CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME"]:
        print("error columns")
        return
    names = set()
    last_total = None
    for line in lines[8:]:
        if line == "":
            continue
        name, per_frame, per_call, calls_per_frame = line[:50].rstrip(), *line[51:].split()
        if name in names:
            print("error row repeated", name)
        names.add(name)
        total = float(per_frame)
        if last_total is not None and total > last_total + 0.0005:
            print("error rows out of order")
        last_total = total
        print("row", name, round(float(calls_per_frame) * frames))


if __name__ == "__main__":
    main(sys.argv[1])
