#!/usr/bin/env python3
"""Plants one disagreement at a time in a scratch copy of the README, the
tree (files empty) and src/CMakeLists.txt, and expects
readme_map_check.py to fail on it, naming the folder or file.

Usage: readme_map_check_test.py <checkout>
"""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "readme_map_check.py")


def add_folder(rel):
    def plant(root):
        os.makedirs(os.path.join(root, rel))
    return plant


def remove_folder(rel):
    def plant(root):
        shutil.rmtree(os.path.join(root, rel))
    return plant


def remove_file(rel):
    def plant(root):
        os.remove(os.path.join(root, rel))
    return plant


def edit(rel, old, new):
    def plant(root):
        path = os.path.join(root, rel)
        text = open(path, encoding="utf-8").read()
        assert old in text, f"{old!r} not in {rel}"
        open(path, "w", encoding="utf-8").write(text.replace(old, new, 1))
    return plant


# (what is planted, how, text the report must hold)
PLANTS = [
    ("a folder under src/ without a row", add_folder("src/gizmo"), "src/gizmo/"),
    ("a platform back end without a row", add_folder("src/platform/wayland"), "src/platform/wayland/"),
    ("a row naming a folder that does not exist", remove_folder("src/dates"), "src/dates/"),
    ("a folder with a row but no library", edit("src/CMakeLists.txt", "kinet_subsystem(dates DEPS kinet_script)\n", ""),
     "src/dates/"),
    ("a dependency the row does not name",
     edit("src/CMakeLists.txt", "kinet_subsystem(dates DEPS kinet_script)", "kinet_subsystem(dates DEPS kinet_script kinet_input)"),
     "src/dates/"),
    ("a row naming more than its library's dependencies",
     edit("README.md", "| the date and time built-ins | `script` |", "| the date and time built-ins | `script`, `world` |"),
     "src/dates/"),
    ("a tests folder without a line", add_folder("tests/gizmo"), "tests/gizmo/"),
    ("a named file that does not exist", edit("README.md", "`core/rvalue.h`", "`core/rvalues.h`"), "core/rvalues.h"),
    ("a named file that was removed", remove_file("src/core/rvalue.h"), "core/rvalue.h"),
    ("a named folder that does not exist", edit("README.md", "`physics/fluid/`", "`physics/fluids/`"), "physics/fluids/"),
]


def copy_tree(checkout, scratch):
    """README and src/CMakeLists.txt, and the checkout's other folders and
    files as empty stand-ins (build folders and fuzz corpora aside)."""
    for root, dirs, files in os.walk(checkout):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d != "corpus"]
        into = os.path.join(scratch, os.path.relpath(root, checkout))
        os.makedirs(into, exist_ok=True)
        for name in files:
            open(os.path.join(into, name), "w").close()
    shutil.copy(os.path.join(checkout, "README.md"), scratch)
    shutil.copy(os.path.join(checkout, "src", "CMakeLists.txt"), os.path.join(scratch, "src"))


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failed = 0
    for what, plant, expected in PLANTS:
        with tempfile.TemporaryDirectory() as scratch:
            copy_tree(sys.argv[1], scratch)
            code, out = run_check(scratch)
            if code != 0:
                print("the unchanged copy fails the check:\n" + out)
                return 1
            plant(scratch)
            code, out = run_check(scratch)
            if code == 1 and expected in out:
                print(f"caught: {what}")
            else:
                failed += 1
                print(f"MISSED: {what}; exit {code}\n{out}")
    print(f"{len(PLANTS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
