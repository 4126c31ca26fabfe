#!/usr/bin/env python3
"""Groups a target's files for a unity build: at most SIZE files a group,
and no two files in one group declaring the same name at file level
(file-local helpers, fixtures, constants, macros), which would clash once the
group is compiled as one unit. Names from the test headers a file includes
count too; the same header included by two files is no clash. A member
defined outside its class (`Type::Name(`) declares no new name: two files
defining members of the same name in different classes may share a group.
A file that defines or undefines a macro before one of its #include lines
(to choose what a header declares) gets a group of its own: the header may
have been included already, without the macro, by an earlier file of the
group.

Usage: unity_groups.py SIZE file...
Prints "file|group" lines.
"""
import os
import re
import sys

SKIP = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE_|namespace\b|using namespace\b|#include|#pragma|}|//|/\*|\*|extern \"C\" \{)")
PATTERNS = [
    re.compile(r"^#define\s+(\w+)"),
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^typedef\b.*?\(\s*\*\s*(\w+)\s*\)"),
    re.compile(r"^typedef\b.*?(\w+)\s*;"),
]
FUNCTION = re.compile(r"^[A-Za-z_][^=;()]*?[\s\*&>](~?\w+)\s*\(")
VARIABLE = re.compile(r"^[A-Za-z_][^=;(]*?[\s\*&>](\w+)\s*(?:\[[^\]]*\])*\s*(?:=|;|\{)")


INCLUDE = re.compile(r'^#include\s+"([^"]+)"')
TESTS_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__))) + "/tests"


def names(path, seen=None):
    """{name: {files declaring it}} for a file and the test headers it includes."""
    seen = set() if seen is None else seen
    found = {}
    if path in seen:
        return found
    seen.add(path)
    try:
        lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    except OSError:
        return found
    for line in lines:
        inc = INCLUDE.match(line)
        if inc:
            for base in (os.path.dirname(path), TESTS_ROOT):
                header = os.path.normpath(os.path.join(base, inc.group(1)))
                if header.startswith(TESTS_ROOT) and os.path.isfile(header):
                    for name, where in names(header, seen).items():
                        found.setdefault(name, set()).update(where)
                    break
            continue
        if not line or line[0].isspace() or SKIP.match(line):
            continue
        for p in PATTERNS:
            m = p.match(line)
            if m:
                found.setdefault(m.group(1), set()).add(path)
                break
        else:
            m = FUNCTION.match(line) or VARIABLE.match(line)
            if m and m.group(1) not in ("operator", "main"):
                found.setdefault(m.group(1), set()).add(path)
    return found


def configures_headers(path):
    """True when a #define or #undef comes before an #include."""
    macro = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith(("#define", "#undef")):
                macro = True
            elif macro and line.startswith("#include"):
                return True
    return False


def clash(a, b):
    """True when a name of `a` is declared somewhere `b` does not see, or the
    other way round: the same header seen by both is no clash."""
    return any(name in b and len(where | b[name]) > 1 for name, where in a.items())


def main():
    size = int(sys.argv[1])
    groups = []  # (files, names)
    for path in sys.argv[2:]:
        if configures_headers(path):
            groups.append(([path], None))
            continue
        mine = names(path)
        for files, taken in groups:
            if taken is not None and len(files) < size and not clash(mine, taken):
                files.append(path)
                for name, where in mine.items():
                    taken.setdefault(name, set()).update(where)
                break
        else:
            groups.append(([path], {name: set(where) for name, where in mine.items()}))
    for index, (files, _) in enumerate(groups):
        for f in files:
            print(f"{f}|{index}")


if __name__ == "__main__":
    main()
