#!/usr/bin/env python3
"""Checks the #include lines under src/:
- every project header is named by the path it resolves to: relative to the
  including file's folder when it is there, else to src/ ("../run/window.h"
  and "base/../run/window.h" in world/ are both run/window.h); a <header>
  that names a file under src/ is a project header too, and one that leads
  out of src/ is a fault;
- every project header follows the layer order that src/CMakeLists.txt
  states: a file of one subsystem may include its own headers and those of
  the subsystems it depends on (directly or through others), never those of
  a subsystem above it;
- only module files (those defining a module descriptor) and built-in files
  (in a builtins/ folder or named *_builtins) include a builtins/ header;
- only run and the platform back ends include a platform/ header;
- a <system> header other than the standard library's is on its folder's
  allow-list (SYSTEM_HEADERS), and every entry of a list is used by its
  folder.

Usage: layering_check.py <src folder>
Prints each offending line and exits 1 when there is any.
"""
import fnmatch
import os
import re
import sys

# Subsystem folder -> the non-standard system headers its files include. A
# folder without a row may include the standard library only. Each row holds
# what its folder uses and no more: a system header by name, a library by its
# header folder ("json-c/*"); an entry no file of the folder includes is a
# fault too, so a row never stays wider than its folder's use. SDL, OpenGL,
# EGL, OpenAL, libcurl, glslang and SPIRV-Cross belong to their back ends.
SYSTEM_HEADERS = {
    "core": ["dirent.h", "dlfcn.h", "execinfo.h", "fcntl.h", "fnmatch.h", "ftw.h", "json-c/*", "malloc.h", "openssl/*", "pwd.h",
             "pthread.h", "sanitizer/asan_interface.h", "sanitizer/lsan_interface.h", "signal.h", "spawn.h", "strings.h",
             "sys/mman.h", "sys/stat.h", "sys/syscall.h", "sys/wait.h", "time.h", "unistd.h", "zip.h", "zlib.h"],
    "script": ["utf8proc.h"],
    "js": ["json-c/*", "utf8proc.h"],
    "graphics": ["gif_lib.h", "jerror.h", "jpeglib.h", "png.h"],
    "resources": ["ft2build.h", "strings.h", "zlib.h"],
    "input": ["dlfcn.h", "ffi.h", "strings.h"],
    "audio": ["mpg123.h", "tremor/*"],
    "physics": ["box2d/*"],
    "net": ["arpa/inet.h", "fcntl.h", "netdb.h", "netinet/in.h", "netinet/tcp.h", "poll.h", "sys/ioctl.h",
            "sys/socket.h", "unistd.h"],
    "store": ["json-c/*", "strings.h"],
    "debug": ["arpa/inet.h", "fcntl.h", "malloc.h", "netinet/in.h", "poll.h", "sys/random.h", "sys/socket.h",
              "unistd.h"],
    "base": ["sys/stat.h"],
    "dates": ["locale.h"],
    "run": ["sys/stat.h"],
    "platform/posix": ["dirent.h", "dlfcn.h", "fcntl.h", "fnmatch.h", "ifaddrs.h", "linux/close_range.h", "net/if.h",
                       "poll.h", "pthread.h", "signal.h", "spawn.h", "sys/mman.h", "sys/prctl.h", "sys/resource.h",
                       "sys/socket.h", "sys/stat.h", "sys/syscall.h", "sys/wait.h", "unistd.h"],
    "platform/sdl2": ["SDL2/*", "X11/XKBlib.h", "X11/keysym.h", "dirent.h", "dlfcn.h", "ft2build.h", "sys/stat.h"],
    "platform/opengl": ["EGL/*", "GL/*", "dlfcn.h"],
    "platform/openal": ["AL/*"],
    "platform/curl": ["curl/*"],
    "platform/hlsl": ["fcntl.h", "glslang/build_info.h", "spirv_cross/*", "sys/stat.h", "unistd.h"],
    "platform/hlsl/glslang": ["glslang/*", "spirv_cross/*"],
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


def system_row(rel):
    """The SYSTEM_HEADERS row that covers the file at `rel` (longest folder match), or None."""
    folder = os.path.dirname(rel)
    best = None
    for name in SYSTEM_HEADERS:
        if folder == name or folder.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def system_entry(row, header):
    """The entry of `row` that lets its folder include <header>, or None."""
    for pattern in SYSTEM_HEADERS.get(row, []):
        if fnmatch.fnmatchcase(header, pattern):
            return pattern
    return None


def resolve(src, rel, header, quoted):
    """The path below src/ that an include names, normalised, or None when it
    names no file of src/. A quoted name is looked up beside the including
    file first, as the compiler does; both forms then below src/, which is on
    the include path. A result starting with "../" leads out of src/."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(rel), header))
        if os.path.isfile(os.path.join(src, beside)):
            return beside
    below = os.path.normpath(header)
    if below.startswith("../") or below == "..":
        return below
    if quoted or os.path.isfile(os.path.join(src, below)):
        return below
    return None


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
    include = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]')
    faults = []
    used = {row: set() for row in SYSTEM_HEADERS}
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
                m = include.match(line)
                if not m:
                    continue
                quoted, header = m.group(1) == '"', m.group(2)
                resolved = resolve(src, rel, header, quoted)
                if resolved is None:
                    if is_standard(header):
                        continue
                    row = system_row(rel)
                    entry = system_entry(row, header)
                    if entry is None:
                        faults.append(f"{rel}:{n}: <{header}> is not on the system headers of its folder")
                    else:
                        used[row].add(entry)
                    continue
                shown = header if resolved == header else f"{header} ({resolved})"
                target = owner(resolved, layers)
                if resolved.startswith(".."):
                    faults.append(f"{rel}:{n}: {shown} leads out of src/")
                elif target is not None and target not in layers[me]:
                    faults.append(f"{rel}:{n}: {me} includes {shown} of {target}")
                elif "builtins" in resolved.split("/")[:-1] and not builtin_file:
                    faults.append(f"{rel}:{n}: {shown} is a built-in header, included outside module and built-in files")
                elif resolved.startswith("platform/") and not may_include_platform(me):
                    faults.append(f"{rel}:{n}: {me} includes the platform back end {shown}")
    for row, entries in SYSTEM_HEADERS.items():
        for entry in entries:
            if entry not in used[row]:
                faults.append(f"SYSTEM_HEADERS: <{entry}> on the row of {row} is included by no file of that folder")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include lines or allow-list entries break the layering rules")
        return 1
    print("include lines follow the layering rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
