#!/usr/bin/env python3
"""Plants disagreements in a scratch copy of the README and of the sources
kinet reads its options in, and expects readme_commands_check.py to fail on
each, naming it. Faults found without a run are planted one at a time and
checked with --no-run; those that need a run are planted together in one
copy, which is then run whole and must give exactly those faults.

Usage: readme_commands_check_test.py <checkout> <build folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache folder in the checkout's tests/
from readme_map_check_test import edit  # noqa: E402

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "readme_commands_check.py")
COPIED = ["README.md", "src/base/command_line.cpp", "src/core/alloc_log.cpp"]


def readme(old, new):
    return edit("README.md", old, new)


# (what is planted, how, texts the report must hold)
STATIC_PLANTS = [
    ("an option kinet parses without a row",
     edit("src/base/command_line.cpp", '} else if (tok == "-noaudio") {', '} else if (tok == "-gizmo") {\n        } else if (tok == "-noaudio") {'),
     ["-gizmo: an option kinet parses with no row"]),
    ("an option moved out of the allocation log's source",
     edit("src/core/alloc_log.cpp", 'find("-memlog ")', 'find("-allocations ")'),
     ["-allocations: an option kinet parses with no row", "a row for -memlog, which kinet does not parse"]),
    ("an option kinet parses that --help does not list",
     edit("src/base/command_line.cpp", '"  -noaudio                 audio off\\n"', '"  audio off\\n"'),
     ["-noaudio: an option kinet parses that `kinet --help` does not list"]),
    ("a row for an option kinet does not parse",
     readme("| `-noaudio` |", "| `-nosound` |"),
     ["a row for -nosound, which kinet does not parse", "-noaudio: an option kinet parses with no row"]),
    ("an example that does not use its option",
     readme("`build/kinet -headless -game hello.win -ext`", "`build/kinet -headless -game hello.win`"),
     ["the example of -ext does not use it"]),
    ("a command outside the code blocks",
     readme("## Command-line options\n", "## Command-line options\n\nTry `build/kinet -headless -game hello.win -trace`.\n"),
     ["`build/kinet -headless -game hello.win -trace` is a command outside"]),
    ("a result the check does not know",
     readme("# writes hello.win", "# builds hello.win"),
     ["'builds hello.win' is no result this check knows"]),
    ("a command listed as not run that the README no longer shows",
     readme("./scripts/run-tests.sh                    #", "./scripts/run-tests.sh --verbose          #"),
     ["NOT_RUN lists './scripts/run-tests.sh'"]),
    ("a code block that is neither commands nor a file",
     readme("## Command-line options\n", "## Command-line options\n\n```text\nsomething\n```\n"),
     ["a code block that is neither commands"]),
]

RUN_PLANTS = [
    ("a wrong 'prints'",
     readme('# prints "usage: kpkg SOURCE -o OUTPUT", "       kpkg --seeds FOLDER [OGG]"', '# prints "usage: kpkg SOURCE -o OUTPUT"'),
     ["prints ['usage: kpkg SOURCE -o OUTPUT', '       kpkg --seeds FOLDER [OGG]'], not ['usage: kpkg SOURCE -o OUTPUT']"]),
    ("a wrong 'writes ... holding'",
     readme('writes out.txt holding "Hello from the Kinet sample!", "1", "2", "3"',
            'writes out.txt holding "Hello from the Kinet sample!", "1", "2"'),
     ["writes out.txt holding ['Hello from the Kinet sample!', '1', '2', '3'], not"]),
    ("an example that fails",
     readme("`build/kinet -headless -game hello.win -intel`", "`build/kinet -headless -game nothing.win -intel`"),
     ["build/kinet -headless -game nothing.win -intel: exits 1, not 0"]),
    ("a wrong result of a chained example",
     readme('-exit hello.win -output out.txt  # writes out.txt holding "Hello, room", "Hello, room"',
            '-exit hello.win -output out.txt  # writes out.txt holding "Hello, room"'),
     ["writes out.txt holding ['Hello, room', 'Hello, room'], not ['Hello, room']"]),
    ("a new command that does not do what it says",
     readme("./scripts/run-tests.sh                    #",
            "build/kinet -headless -game missing.win  # prints nothing\n./scripts/run-tests.sh                    #"),
     ["build/kinet -headless -game missing.win: exits 1, not 0"]),
]


def copy_checkout(checkout, scratch):
    for rel in COPIED:
        os.makedirs(os.path.dirname(os.path.join(scratch, rel)) or scratch, exist_ok=True)
        shutil.copy(os.path.join(checkout, rel), os.path.join(scratch, rel))


def run_check(root, build, *options):
    done = subprocess.run([sys.executable, CHECK, root, build, *options], capture_output=True, text=True)
    # One line a fault (what a command printed follows on indented lines),
    # then the list of commands not run and the summary line.
    faults = [line for line in done.stdout.splitlines() if not line.startswith(("not run: ", " "))][:-1]
    return done.returncode, faults, done.stdout


def caught(what, code, faults, out, expected, count=None):
    missed = [text for text in expected if not any(text in fault for fault in faults)]
    if code == 1 and not missed and (count is None or len(faults) == count):
        print(f"caught: {what}")
        return True
    print(f"MISSED: {what}; exit {code}, not found: {missed}\n{out}")
    return False


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    checkout, build = sys.argv[1], os.path.abspath(sys.argv[2])
    failed = 0
    for what, plant, expected in STATIC_PLANTS:
        with tempfile.TemporaryDirectory() as scratch:
            copy_checkout(checkout, scratch)
            code, _, out = run_check(scratch, build, "--no-run")
            if code != 0:
                print("the unchanged copy fails the check:\n" + out)
                return 1
            plant(scratch)
            code, faults, out = run_check(scratch, build, "--no-run")
            failed += not caught(what, code, faults, out, expected)
    with tempfile.TemporaryDirectory() as scratch:
        copy_checkout(checkout, scratch)
        for _, plant, _ in RUN_PLANTS:
            plant(scratch)
        code, faults, out = run_check(scratch, build, "--no-run")
        if code != 0:
            print("the faults planted for a run are found without one:\n" + out)
            return 1
        code, faults, out = run_check(scratch, build)
        expected = [text for _, _, texts in RUN_PLANTS for text in texts]
        failed += not caught("; ".join(what for what, _, _ in RUN_PLANTS), code, faults, out, expected, len(expected))
    print(f"{len(STATIC_PLANTS) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
