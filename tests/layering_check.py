#!/usr/bin/env python3
"""Checks the #include lines under src/:
- every "<folder>/..." line follows the layer order that src/CMakeLists.txt
  states: a file of one subsystem may include its own headers and those of
  the subsystems it depends on (directly or through others), never those of
  a subsystem above it;
- only module files (those defining a module descriptor) and built-in files
  (in a builtins/ folder or named *_builtins) include a builtins/ header;
- only run and the platform back ends include a platform/ header;
- a <system> header other than the standard library's is on its folder's
  allow-list (SYSTEM_HEADERS): SDL, OpenGL, OpenAL and libcurl belong to the
  platform back ends.

Usage: layering_check.py <src folder>
Prints each offending line and exits 1 when there is any.
"""
import fnmatch
import os
import re
import sys

# POSIX headers of files, memory mappings, processes and threads.
POSIX = ["dirent.h", "dlfcn.h", "fcntl.h", "fnmatch.h", "pthread.h", "spawn.h", "strings.h", "sys/mman.h", "sys/stat.h",
         "sys/syscall.h", "sys/wait.h", "time.h", "unistd.h", "locale.h"]
SOCKETS = ["arpa/inet.h", "netdb.h", "netinet/*", "poll.h", "sys/ioctl.h", "sys/socket.h"]

# Subsystem folder -> the non-standard system headers its files may include.
# A folder without a row may include the standard library only; a new
# library is one more pattern on its folder's row.
SYSTEM_HEADERS = {
    "core": POSIX + ["execinfo.h", "malloc.h", "json-c/*", "openssl/*", "sanitizer/asan_interface.h", "sanitizer/lsan_interface.h", "zip.h", "zlib.h"],
    "script": ["utf8proc.h"],
    "js": ["utf8proc.h", "json-c/*"],
    "graphics": ["gif_lib.h", "jerror.h", "jpeglib.h", "png.h"],
    "resources": POSIX + ["ft2build.h", "zlib.h"],
    "input": POSIX + ["ffi.h"],
    "audio": ["mpg123.h", "tremor/*"],
    "physics": ["box2d/*"],
    "buffers": [],
    "net": POSIX + SOCKETS,
    "world": POSIX,
    "store": ["strings.h", "json-c/*"],
    "debug": POSIX + SOCKETS + ["malloc.h", "sys/random.h"],
    "base": POSIX,
    "savegame": POSIX,
    "hiscore": POSIX,
    "dates": POSIX,
    "run": POSIX,
    "platform": ["*"],
}

MODULE_DESCRIPTOR = re.compile(r"\bKinetModule\s+g_\w+\s*=")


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


def is_standard(header):
    """The C++ standard library's headers have no extension and no folder."""
    return "." not in header and "/" not in header


def system_allowed(rel, header):
    """Whether the file at `rel` (below src/) may include <header>."""
    if is_standard(header):
        return True
    folder = os.path.dirname(rel)
    best = None
    for name in SYSTEM_HEADERS:
        if folder == name or folder.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    patterns = SYSTEM_HEADERS.get(best, [])
    return any(fnmatch.fnmatchcase(header, p) for p in patterns)


def is_builtin_file(rel, text):
    """Module files and built-in files may include builtins/ headers."""
    parts = rel.split("/")
    stem = os.path.splitext(parts[-1])[0]
    return "builtins" in parts[:-1] or stem.endswith("_builtins") or MODULE_DESCRIPTOR.search(text) is not None


def may_include_platform(me):
    # base keeps the run's records that the POSIX layer answers (folders,
    # machine facts): it sits on platform/posix, below the script engine.
    return me in ("run", "base") or me.startswith("run/") or me.startswith("platform/")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    src = sys.argv[1]
    layers = read_layers(os.path.join(src, "CMakeLists.txt"))
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    system_include = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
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
            text = open(path, encoding="utf-8", errors="replace").read()
            builtin_file = is_builtin_file(rel, text)
            for n, line in enumerate(text.splitlines(), 1):
                m = system_include.match(line)
                if m:
                    if not system_allowed(rel, m.group(1)):
                        faults.append(f"{rel}:{n}: <{m.group(1)}> is not on the system headers of its folder")
                    continue
                m = include.match(line)
                if not m:
                    continue
                header = m.group(1)
                target = owner(header, layers)
                if target is not None and target not in layers[me]:
                    faults.append(f"{rel}:{n}: {me} includes {header} of {target}")
                elif "builtins" in header.split("/")[:-1] and not builtin_file:
                    faults.append(f"{rel}:{n}: {header} is a built-in header, included outside module and built-in files")
                elif header.startswith("platform/") and not may_include_platform(me):
                    faults.append(f"{rel}:{n}: {me} includes the platform back end {header}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include lines break the layering rules")
        return 1
    print("include lines follow the layering rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
