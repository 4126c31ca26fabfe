#!/usr/bin/env python3
"""Checks the folder table of the README's Layout section against the tree
and src/CMakeLists.txt:
- every folder under src/ has a row (a folder holding only sub-libraries,
  like platform/, has a row for each of them instead), and every row names
  a folder that exists and is a library of src/CMakeLists.txt;
- a row's "may include" column names exactly the folders its library
  depends on directly in src/CMakeLists.txt (what those may include follows);
- every folder under tests/ is named on a line of the README's tests list;
- every file of the checkout the README names (an inline path with a folder
  and a file extension, or with two folders and a closing slash) exists,
  from the checkout's root, from src/ or from tests/ (build outputs and the
  recipes' example subsystem `foo` aside).

Usage: readme_map_check.py <checkout>
Prints each disagreement and exits 1 when there is any.
"""
import os
import re
import sys

ROW = re.compile(r"^\|\s*`src/([^`]+?)/?`\s*\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")
TESTS_LINE = re.compile(r"^\s*-\s*`tests/([^`/]+)/?`")
# A path of the checkout named in the README: a file with a folder, or a
# folder below a folder. Build outputs and paths outside the checkout are
# not checked.
NAMED_PATH = re.compile(r"^(?:[\w.-]+/)+[\w.-]+\.(?:h|c|cpp|py|sh|cmake|txt|kpkg)$|^[\w.-]+/(?:[\w.-]+/)+$")
NOT_IN_CHECKOUT = ("build/", "build-asan/")
# The recipes' example subsystem.
PLACEHOLDER = re.compile(r"(?:^|/)foo[/_]")


def layout_section(readme):
    """The lines of the README's Layout section."""
    lines = readme.splitlines()
    start = next((i for i, l in enumerate(lines) if l.strip() == "## Layout"), None)
    if start is None:
        return []
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start + 1:end]


def read_rows(section):
    """Folder -> set of folders its "may include" cell names; duplicates listed."""
    rows, duplicates = {}, []
    for line in section:
        m = ROW.match(line)
        if not m:
            continue
        folder = m.group(1)
        cells = m.group(2).split("|")
        may_include = {n.strip().rstrip("/") for n in NAME.findall(cells[-1])}
        if folder in rows:
            duplicates.append(folder)
        rows[folder] = may_include
    return rows, duplicates


def read_libraries(cmake_text):
    """Folder below src/ -> the folders it depends on directly."""
    declared = re.findall(r"kinet_subsystem\(([^\s)]+)([^)]*)\)", cmake_text)
    folder_of = {name.replace("/", "_"): name for name, _ in declared}
    libraries = {}
    for name, rest in declared:
        deps = re.findall(r"kinet_([A-Za-z0-9_]+)", re.split(r"PUBLIC_LIBS|EXCLUDE", rest)[0])
        libraries[name] = {folder_of.get(d, d) for d in deps}
    return libraries


def subfolders(path):
    return sorted(d for d in os.listdir(path) if os.path.isdir(os.path.join(path, d)) and not d.startswith("."))


def uncovered(src, rel, rows):
    """Folders at or below `rel` that no row covers (a folder is covered by its
    own row, or by rows for each of its subfolders when it has none)."""
    if rel in rows:
        return []
    below = [r for r in rows if r.startswith(rel + "/")]
    if not below:
        return [rel]
    missing = []
    for d in subfolders(os.path.join(src, rel)):
        missing += uncovered(src, rel + "/" + d, rows)
    return missing


def missing_paths(root, readme):
    """Paths the README names that are in none of the places they may be
    named from."""
    missing = []
    in_block = False
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            in_block = not in_block
            continue
        if in_block:
            continue
        for span in re.findall(r"`([^`\n]+)`", line):
            if not NAMED_PATH.match(span) or span.startswith(NOT_IN_CHECKOUT) or PLACEHOLDER.search(span):
                continue
            if not any(os.path.exists(os.path.join(root, base, span)) for base in ("", "src", "tests")):
                missing.append(f"README.md:{number}: `{span}` names a file that does not exist")
    return missing


def check(root):
    faults = []
    readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    section = layout_section(readme)
    rows, duplicates = read_rows(section)
    src = os.path.join(root, "src")
    libraries = read_libraries(open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8").read())
    if not rows:
        faults.append("README.md: the Layout section has no folder table")
    for folder in duplicates:
        faults.append(f"src/{folder}/: more than one row")
    for top in subfolders(src):
        for folder in uncovered(src, top, rows):
            faults.append(f"src/{folder}/: a folder with no row in the README's folder table")
    for folder, may_include in sorted(rows.items()):
        if not os.path.isdir(os.path.join(src, folder)):
            faults.append(f"src/{folder}/: a row names a folder that does not exist")
            continue
        if folder not in libraries:
            faults.append(f"src/{folder}/: a row names a folder that src/CMakeLists.txt builds no library for")
            continue
        deps = libraries[folder]
        for extra in sorted(may_include - deps):
            faults.append(f"src/{folder}/: the row says it may include {extra}, src/CMakeLists.txt does not")
        for lacking in sorted(deps - may_include):
            faults.append(f"src/{folder}/: src/CMakeLists.txt lets it include {lacking}, the row does not say so")
    listed = {m.group(1) for l in section for m in [TESTS_LINE.match(l)] if m}
    for folder in subfolders(os.path.join(root, "tests")):
        if folder not in listed:
            faults.append(f"tests/{folder}/: a folder with no line in the README's tests list")
    for folder in sorted(listed):
        if not os.path.isdir(os.path.join(root, "tests", folder)):
            faults.append(f"tests/{folder}/: a line of the README's tests list names a folder that does not exist")
    faults += missing_paths(root, readme)
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} disagreements between the README's map and the tree")
        return 1
    print("the README's map matches the tree and src/CMakeLists.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
