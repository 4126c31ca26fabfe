#!/usr/bin/env python3
"""Checks that the program's code compiles with clang: the fuzz targets are
built with clang (scripts/run-fuzz.sh) while every other build uses g++, so
each source file under src/, tools/ and fuzz/ is compiled with clang++,
syntax only, with the flags the build gives it (from the build folder's
compile_commands.json, sanitizer and code-generation flags left out).

A build that compiles files in groups (CMake's unity build) lists each
group's generated source there instead: each file that source includes is
checked on its own with the group's flags, so a file that leans on what an
earlier file of its group included still fails here.

A file that passed before is skipped while its command and the contents of
every file it includes are unchanged (stamps in <build>/clang-check/).
Files of the same flags share a precompiled header of the standard headers
most of them include, its template instantiations made once, which saves
three quarters of the time; a file that fails with it is checked again
without it, so it can never cause a failure.
Warnings are shown; errors fail the check.

Usage: clang-check.py BUILD_DIR [JOBS]
Exits 77 (skipped) when clang++ is not installed.
"""
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

CHECKED = ("src/", "tools/", "fuzz/")
COMMON_HEADERS = ["algorithm", "atomic", "chrono", "cmath", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "deque",
                  "functional", "limits", "map", "memory", "mutex", "string", "string_view", "unordered_map",
                  "unordered_set", "utility", "vector"]
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize", "-O", "-g")
# g++'s own warning switches (the grouped build's), unknown to clang++.
DROPPED = ("-Wno-subobject-linkage",)


def clang_command(entry, source_root):
    """The clang++ arguments for one compile_commands entry, or None when the
    file is not one of ours to check."""
    path = os.path.realpath(entry["file"])
    rel = os.path.relpath(path, source_root)
    if not rel.startswith(CHECKED):
        return None
    args = entry["arguments"][1:] if "arguments" in entry else shlex.split(entry["command"])[1:]
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-c"):
            skip = True
        elif not a.startswith(DROPPED_PREFIXES) and a not in DROPPED:
            kept.append(a)
    if path in kept:
        kept.remove(path)
    return rel, path, entry["directory"], ["clang++", "-fsyntax-only"] + kept + [path]


UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)


def expand_unity(entries):
    """The entries with each of CMake's grouped sources (<target>.dir/Unity/*)
    replaced by one entry per file it includes, with the group's command."""
    expanded = []
    for entry in entries:
        unity = entry["file"]
        if os.path.basename(os.path.dirname(unity)) != "Unity":
            expanded.append(entry)
            continue
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        try:
            with open(unity, encoding="utf-8") as f:
                included = UNITY_INCLUDE.findall(f.read())
        except OSError:
            included = []
        for path in included:
            expanded.append({"directory": entry["directory"], "file": path,
                             "arguments": [path if a == unity else a for a in args]})
    return expanded


def depfile_paths(text):
    """Every file a make-style dependency file names after its target."""
    body = text.replace("\\\n", " ")
    body = body.split(":", 1)[1] if ":" in body else ""
    return [p for p in body.split() if p]


class Digests:
    """Content digests of files, each file read once per run."""

    def __init__(self):
        self.known = {}

    def of(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as f:
                    self.known[path] = hashlib.sha1(f.read()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]

    def of_all(self, paths):
        h = hashlib.sha1()
        for p in sorted(set(paths)):
            h.update(p.encode() + b"\0" + self.of(p).encode() + b"\0")
        return h.hexdigest()


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else (os.cpu_count() or 2)
    if shutil.which("clang++") is None:
        print("clang++ is not installed: check skipped")
        return 77
    source_root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = expand_unity(json.load(f))
    version = subprocess.run(["clang++", "--version"], capture_output=True, text=True).stdout
    stamp_dir = os.path.join(build, "clang-check")
    os.makedirs(stamp_dir, exist_ok=True)
    stamp_path = os.path.join(stamp_dir, "stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    digests = Digests()
    work = []
    seen = set()
    for entry in entries:
        found = clang_command(entry, source_root)
        if found is None or found[0] in seen:
            continue
        rel, path, directory, command = found
        seen.add(rel)
        key = hashlib.sha1((version + "\0".join(command)).encode()).hexdigest()
        old = stamps.get(rel)
        if old and old.get("command") == key and old.get("contents") == digests.of_all(old.get("files", [])):
            continue
        work.append((rel, directory, command, key))

    started = time.time()
    temp = tempfile.mkdtemp(prefix="clang-check-")

    # One precompiled header per set of flags shared by a few files.
    header = os.path.join(temp, "common.h")
    with open(header, "w", encoding="utf-8") as f:
        f.write("".join(f"#include <{h}>\n" for h in COMMON_HEADERS))
    groups = {}
    for rel, directory, command, key in work:
        groups.setdefault((directory, tuple(command[2:-1])), []).append(rel)

    def precompile(numbered):
        number, item = numbered
        (directory, flags), files = item
        if len(files) < 3:
            return item[0], None
        pch = os.path.join(temp, f"common{number}.pch")
        # The header's own template instantiations are made once, here,
        # instead of again at the end of every file that uses it.
        run = subprocess.run(["clang++", "-x", "c++-header", "-fpch-instantiate-templates"] + list(flags) +
                             [header, "-o", pch], cwd=directory, capture_output=True)
        return item[0], pch if run.returncode == 0 else None

    with ThreadPoolExecutor(max(1, jobs)) as pool:
        pchs = dict(pool.map(precompile, enumerate(groups.items())))

    def check(item):
        rel, directory, command, key = item
        depfile = os.path.join(temp, rel.replace("/", "_") + ".d")
        pch = pchs.get((directory, tuple(command[2:-1])))
        run = None
        if pch is not None:
            run = subprocess.run(command[:-1] + ["-include-pch", pch, command[-1], "-MD", "-MF", depfile], cwd=directory,
                                 capture_output=True, text=True)
        if run is None or run.returncode != 0:
            run = subprocess.run(command + ["-MD", "-MF", depfile], cwd=directory, capture_output=True, text=True)
        files = []
        if run.returncode == 0:
            with open(depfile, encoding="utf-8") as f:
                # The shared header lives only for this run; what it includes stays listed.
                files = [p for p in depfile_paths(f.read()) if not p.startswith(temp)]
        return rel, key, run.returncode, run.stderr, files

    failed = []
    with ThreadPoolExecutor(max(1, jobs)) as pool:
        for rel, key, code, errors, files in pool.map(check, work):
            if errors:
                print(errors, end="" if errors.endswith("\n") else "\n")
            if code != 0:
                failed.append(rel)
                stamps.pop(rel, None)
                continue
            stamps[rel] = {"command": key, "files": files, "contents": digests.of_all(files)}
    shutil.rmtree(temp, ignore_errors=True)
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f)
    os.replace(stamp_path + ".tmp", stamp_path)

    print(f"clang++ -fsyntax-only: {len(work)} of {len(seen)} files checked in {time.time() - started:.1f} s, "
          f"{len(failed)} failed")
    for rel in failed:
        print("  " + rel)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
