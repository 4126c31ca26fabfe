#!/usr/bin/env python3
"""Plants one disagreement at a time in a scratch copy of the README, the
folder tree (folders only) and src/CMakeLists.txt, and expects
readme_map_check.py to fail on it, naming the folder.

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
]


def copy_tree(checkout, scratch):
    """README, src/CMakeLists.txt and the folders of src/ and tests/."""
    shutil.copy(os.path.join(checkout, "README.md"), scratch)
    for top in ("src", "tests"):
        for root, dirs, _ in os.walk(os.path.join(checkout, top)):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            os.makedirs(os.path.join(scratch, os.path.relpath(root, checkout)), exist_ok=True)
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
