#!/usr/bin/env python3
"""Checks that every #include "<folder>/..." line under src/ follows the layer
order that src/CMakeLists.txt states: a file of one subsystem may include its
own headers and those of the subsystems it depends on (directly or through
others), never those of a subsystem above it.

Usage: layering_check.py <src folder>
Prints each offending line and exits 1 when there is any.
"""
import os
import re
import sys


def read_layers(cmake_path):
    """Subsystem folder -> set of folders it may include (itself and its deps)."""
    text = open(cmake_path, encoding="utf-8").read()
    declared = re.findall(r"kinet_subsystem\(([^\s)]+)([^)]*)\)", text)
    # Target kinet_a_b is folder a/b (the build replaces "/" with "_").
    folder_of = {name.replace("/", "_"): name for name, _ in declared}
    direct = {}
    for name, rest in declared:
        deps_part = re.split(r"PUBLIC_LIBS|EXCLUDE", rest)[0]
        deps = re.findall(r"kinet_([A-Za-z0-9_]+)", deps_part)
        direct[name] = [folder_of.get(d, d) for d in deps]

    allowed = {}

    def close(name, seen):
        if name in allowed:
            return allowed[name]
        if name in seen:
            raise SystemExit("dependency cycle through " + name)
        seen.add(name)
        result = {name}
        for d in direct.get(name, []):
            result |= close(d, seen)
        allowed[name] = result
        return result

    for name in direct:
        close(name, set())
    return allowed


def owner(rel_path, layers):
    """The subsystem folder a path below src/ belongs to (longest match)."""
    best = None
    for name in layers:
        if rel_path == name or rel_path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    src = sys.argv[1]
    layers = read_layers(os.path.join(src, "CMakeLists.txt"))
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    faults = []
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, f)
            rel = os.path.relpath(path, src)
            me = owner(rel, layers)
            if me is None:
                continue  # the program entry sits above every layer
            for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = include.match(line)
                if not m:
                    continue
                target = owner(m.group(1), layers)
                if target is not None and target not in layers[me]:
                    faults.append(f"{rel}:{n}: {me} includes {m.group(1)} of {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include lines cross the layer order of src/CMakeLists.txt")
        return 1
    print("include lines follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
