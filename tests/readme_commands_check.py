#!/usr/bin/env python3
"""Runs the commands the README shows and checks what it says they do, and
compares its table of command-line options with the options kinet parses.

- Every line of a ```sh block is a command; so is the example of each row of
  the "Command-line options" table. The blocks' commands run in README
  order in one scratch folder; the table's examples then run side by side,
  each from a copy of that folder (one that names a file an earlier example
  writes runs after it, in its folder). They run with `build/` and
  `build-asan/` standing for the build folder given, no display, the null
  audio driver and scratch folders for TMPDIR, XDG_DATA_HOME,
  XDG_CACHE_HOME and XDG_RUNTIME_DIR. A command's `# ...` comment states its
  result: parts joined by "; ", optionally after "without a display: " (the
  check never has one), each one of
      prints nothing            nothing on standard output
      prints "A", "B"           exactly these lines on standard output
      prints ... "A"            standard output ends with this line
      says "TEXT"               standard error holds TEXT
      writes FILE               FILE is made (it is removed first)
      writes FILE holding "A"   FILE is made and holds exactly these lines
      makes no FILE             FILE is not made (it is removed first)
      exits N                   exit code N (else the command must exit 0)
  A command the check does not run is listed in NOT_RUN with the reason,
  so no command is left unchecked without saying why.
- A fenced block with no language whose first line is "# NAME: ..." is the
  file NAME, written into the scratch folder before any command runs.
- An inline code span elsewhere that reads as a command is a fault: commands
  go in ```sh blocks, where they are run.
- The options table has one row for each option kinet parses (the option
  tests of src/base/command_line.cpp and the allocation log's option of
  src/core/alloc_log.cpp) and no other, and each row's example uses its
  option; the list `kinet --help` prints (kHelp in command_line.cpp) names
  each of them.

Usage: readme_commands_check.py <checkout> <build folder> [--no-run]
--no-run checks everything but what needs a run (the planted-fault test
uses it for faults found without one). Prints each fault; exits 1 on any.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Commands the check does not run, with the reason.
NOT_RUN = {
    "./scripts/run-game.sh": "builds into build/ and opens a window",
    "./scripts/run-game.sh path/to/data.win": "builds into build/ and opens a window; the path is a placeholder",
    "./scripts/run-tests.sh": "runs the whole suite, this check included",
    "ctest --test-dir build-asan -R kinet_world_tests":
        "runs a whole test program, minutes under the sanitizers; the suite runs it anyway",
    "KINET_TARGETS=kinet scripts/setup.sh": "a build; the suite's own build is made the same way",
    'KINET_TARGETS="kinet kinet-shaderc kinet_world_tests" KINET_SANITIZE=ON KINET_BUILD_DIR=build-asan scripts/setup.sh':
        "a build of one test program; the suite's own build is made the same way",
    "KINET_SANITIZE=ON KINET_BUILD_DIR=build-asan scripts/setup.sh": "a build; the suite's own build is made the same way",
    "KINET_BENCH=ON scripts/setup.sh": "a build of the benchmarks, minutes long",
    "scripts/run-soak.py --copies 8 --minutes 60 --load 4": "an hour of games beside busy loops",
}

OPTIONS_HEADING = "## Command-line options"
# Where kinet reads its options, and how each file names one.
OPTION_SOURCES = [
    ("src/base/command_line.cpp", re.compile(r'tok == "([^"]+)"|tok\.compare\(0, \d+, "([^"]+)"\)')),
    ("src/core/alloc_log.cpp", re.compile(r'find\("(-[A-Za-z]+) "\)')),
]
LAUNCH_PREFIX = "cvplayer:"
# The list `kinet --help` prints: the string pieces of kHelp in the parser's source.
HELP_SOURCE = "src/base/command_line.cpp"
HELP_TEXT = re.compile(r'kHelp\s*=\s*((?:\s*"(?:[^"\\]|\\.)*")+)\s*;')

FENCE = re.compile(r"^```(\S*)\s*$")
FILE_BLOCK = re.compile(r"^#\s*([\w.-]+):")
INLINE = re.compile(r"`([^`\n]+)`")
# An inline span that reads as a command: environment assignments before
# something, a program of the checkout or the build with arguments, or one
# of the programs the README talks about followed by arguments.
INLINE_COMMAND = re.compile(
    r"^(?:[A-Z][A-Z0-9_]*=\S*\s+)+\S"
    r"|^(?:\./)?(?:build|build-asan|scripts|bench|tools)/\S+\s+\S"
    r"|^(?:kinet|kpkg|kasm|ctest|cmake)\s")
BUILD_PATH = re.compile(r"(?<![\w/.-])build(?:-asan)?/")
QUOTED = r'"((?:[^"\\]|\\.)*)"'
QUOTED_LIST = re.compile(rf"^{QUOTED}(?:, {QUOTED})*$")
NO_DISPLAY = "without a display: "
TIMEOUT = 120


def quoted_list(text):
    """The texts of `"A", "B"`, or None when `text` is not such a list."""
    if not QUOTED_LIST.match(text):
        return None
    return [t.replace('\\"', '"') for t in re.findall(QUOTED, text)]


def parse_claim(comment):
    """The checks a comment states, or (None, reason) when it states
    something this check does not understand."""
    checks = {"exit": 0, "stdout": None, "stdout_last": None, "stderr": [], "writes": [], "absent": []}
    if not comment:
        return checks, None
    if comment.startswith(NO_DISPLAY):
        comment = comment[len(NO_DISPLAY):]
    for part in comment.split("; "):
        if part == "prints nothing":
            checks["stdout"] = []
        elif part.startswith("prints ... "):
            lines = quoted_list(part[len("prints ... "):])
            if lines is None or len(lines) != 1:
                return None, f"'{part}': 'prints ...' takes one quoted line"
            checks["stdout_last"] = lines[0]
        elif part.startswith("prints "):
            lines = quoted_list(part[len("prints "):])
            if lines is None:
                return None, f"'{part}': the lines printed go in double quotes, comma-separated"
            checks["stdout"] = lines
        elif part.startswith("says "):
            lines = quoted_list(part[len("says "):])
            if lines is None:
                return None, f"'{part}': what is said goes in double quotes"
            checks["stderr"] += lines
        elif m := re.fullmatch(r"writes (\S+) holding (.*)", part):
            lines = quoted_list(m.group(2))
            if lines is None:
                return None, f"'{part}': the lines written go in double quotes, comma-separated"
            checks["writes"].append((m.group(1), lines))
        elif m := re.fullmatch(r"writes (\S+)", part):
            checks["writes"].append((m.group(1), None))
        elif m := re.fullmatch(r"makes no (\S+)", part):
            checks["absent"].append(m.group(1))
        elif m := re.fullmatch(r"exits (\d+)", part):
            checks["exit"] = int(m.group(1))
        else:
            return None, f"'{part}' is no result this check knows"
    return checks, None


def split_comment(line):
    """(command, comment) of a shell line: the comment starts at a '#' after
    white space, outside quotes."""
    quote = None
    for i, ch in enumerate(line):
        if quote:
            if ch == quote:
                quote = None
        elif ch in "'\"":
            quote = ch
        elif ch == "#" and (i == 0 or line[i - 1].isspace()):
            return line[:i].strip(), line[i + 1:].strip()
    return line.strip(), ""


class Readme:
    """What the check reads from the README: the files and commands of its
    fenced blocks, its options table, and the inline spans elsewhere."""

    def __init__(self, text):
        self.files = []      # (name, text)
        self.commands = []   # (line number, command, comment, where)
        self.options = []    # (line number, option, example command, comment)
        self.inline = []     # (line number, span)
        self.faults = []
        lines = text.splitlines()
        in_options = False
        i = 0
        while i < len(lines):
            line = lines[i]
            fence = FENCE.match(line)
            if fence:
                end = next((j for j in range(i + 1, len(lines)) if lines[j].startswith("```")), len(lines))
                self.read_block(fence.group(1), i + 1, lines[i + 1:end])
                i = end + 1
                continue
            if line.startswith("## "):
                in_options = line.strip() == OPTIONS_HEADING
            if in_options and line.startswith("|"):
                if self.read_option_row(i + 1, line):
                    i += 1
                    continue
            for span in INLINE.findall(line):
                self.inline.append((i + 1, span))
            i += 1

    def read_block(self, language, first_line, body):
        if language in ("sh", "bash"):
            for n, line in enumerate(body):
                command, comment = split_comment(line)
                if command:
                    self.commands.append((first_line + n + 1, command, comment, "sh block"))
        elif language == "" and body and FILE_BLOCK.match(body[0]):
            self.files.append((FILE_BLOCK.match(body[0]).group(1), "\n".join(body) + "\n"))
        else:
            self.faults.append(f"README.md:{first_line}: a code block that is neither commands (```sh) "
                               "nor a file (first line '# NAME: ...')")

    def read_option_row(self, number, line):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            return False  # the header or its rule
        option = INLINE.findall(cells[0])
        example = INLINE.findall(cells[2])
        if not option or not example:
            self.faults.append(f"README.md:{number}: an options row needs `OPTION ...` first and an `example` last")
            return True
        name = option[0].split()[0]
        if name.startswith(LAUNCH_PREFIX):
            name = LAUNCH_PREFIX
        command, comment = split_comment(example[-1])
        self.options.append((number, name, command, comment))
        for span in INLINE.findall(cells[1]):
            self.inline.append((number, span))
        return True


def parsed_options(root):
    """The options kinet parses, from the sources that read them."""
    found = set()
    for rel, pattern in OPTION_SOURCES:
        text = open(os.path.join(root, rel), encoding="utf-8").read()
        names = {next(g for g in m.groups() if g) for m in pattern.finditer(text)}
        found |= {LAUNCH_PREFIX if n.startswith(LAUNCH_PREFIX) else n for n in names}
    return found


def help_listed(root):
    """The text of `kinet --help`, from its source; None when it is not found."""
    text = open(os.path.join(root, HELP_SOURCE), encoding="utf-8").read()
    found = HELP_TEXT.search(text)
    if found is None:
        return None
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', found.group(1)))


def static_faults(root, readme):
    faults = list(readme.faults)
    shown = {command for _, command, _, _ in readme.commands} | {command for _, _, command, _ in readme.options}
    for number, command, comment, _ in readme.commands + [(n, c, m, "") for n, _, c, m in readme.options]:
        if command in NOT_RUN:
            continue
        _, why = parse_claim(comment)
        if why:
            faults.append(f"README.md:{number}: {command}: {why}")
    for command in sorted(set(NOT_RUN) - shown):
        faults.append(f"NOT_RUN lists '{command}', which the README does not show")
    for number, span in readme.inline:
        if INLINE_COMMAND.match(span):
            faults.append(f"README.md:{number}: `{span}` is a command outside the ```sh blocks, where it would be run")
    parsed = parsed_options(root)
    if len(parsed) < 10:
        faults.append("found almost no options in " + ", ".join(rel for rel, _ in OPTION_SOURCES) +
                      ": has the option parser moved?")
    rows = {}
    for number, name, command, _ in readme.options:
        if name in rows:
            faults.append(f"README.md:{number}: a second row for {name}")
        rows[name] = number
        if name not in command.split() and not (name == LAUNCH_PREFIX and LAUNCH_PREFIX in command):
            faults.append(f"README.md:{number}: the example of {name} does not use it")
    if not rows:
        faults.append(f"README.md: no options table under '{OPTIONS_HEADING}'")
    for name in sorted(parsed - set(rows)):
        faults.append(f"{name}: an option kinet parses with no row in the README's options table")
    for name in sorted(set(rows) - parsed):
        faults.append(f"README.md:{rows[name]}: a row for {name}, which kinet does not parse")
    listed = help_listed(root)
    if listed is None:
        faults.append(f"{HELP_SOURCE}: no kHelp text, the list `kinet --help` prints")
    else:
        for name in sorted(parsed):
            if not re.search(r"(?<![\w-])" + re.escape(name) + (r"" if name == LAUNCH_PREFIX else r"(?![\w-])"), listed):
                faults.append(f"{name}: an option kinet parses that `kinet --help` does not list")
    return faults


def run_environment(scratch):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    for name in ("tmp", "data", "cache", "run"):
        os.makedirs(os.path.join(scratch, "." + name), mode=0o700, exist_ok=True)
    # XDG_RUNTIME_DIR too: a Wayland session's socket there is a display.
    env.update(ALSOFT_DRIVERS="null", TMPDIR=os.path.join(scratch, ".tmp"),
               XDG_DATA_HOME=os.path.join(scratch, ".data"), XDG_CACHE_HOME=os.path.join(scratch, ".cache"),
               XDG_RUNTIME_DIR=os.path.join(scratch, ".run"))
    # A sanitizer build: the display and sound libraries keep some memory to the end.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env


def run_one(command, comment, build, scratch, env):
    """What is wrong with the command's result, as a list of texts."""
    checks, _ = parse_claim(comment)
    for name in [n for n, _ in checks["writes"]] + checks["absent"]:
        path = os.path.join(scratch, name)
        if os.path.isfile(path):
            os.remove(path)
    actual = BUILD_PATH.sub(lambda _: build.rstrip("/") + "/", command)
    for program in re.findall(r"(?<![\w/.-])build(?:-asan)?/\S+", command):
        built = BUILD_PATH.sub(lambda _: build.rstrip("/") + "/", program)
        if not os.path.exists(built) and not program.endswith((".win", ".txt")):
            return [f"needs {built}, which is not built"]
    try:
        done = subprocess.run(["bash", "-c", actual], cwd=scratch, env=env, capture_output=True,
                              text=True, errors="replace", timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return [f"did not end within {TIMEOUT} s"]
    wrong = []
    said = f"\n  standard output: {done.stdout!r}\n  standard error: {done.stderr[-2000:]!r}"
    if done.returncode != checks["exit"]:
        wrong.append(f"exits {done.returncode}, not {checks['exit']}{said}")
    printed = done.stdout.splitlines()
    if checks["stdout"] is not None and printed != checks["stdout"]:
        wrong.append(f"prints {printed}, not {checks['stdout']}")
    if checks["stdout_last"] is not None and (not printed or printed[-1] != checks["stdout_last"]):
        wrong.append(f"does not end with the line {checks['stdout_last']!r}{said}")
    for text in checks["stderr"]:
        if text not in done.stderr:
            wrong.append(f"does not say {text!r}{said}")
    for name, lines in checks["writes"]:
        path = os.path.join(scratch, name)
        if not os.path.isfile(path):
            wrong.append(f"writes no {name}")
        elif lines is not None:
            held = open(path, encoding="utf-8", errors="replace").read().splitlines()
            if held != lines:
                wrong.append(f"writes {name} holding {held}, not {lines}")
    for name in checks["absent"]:
        if os.path.exists(os.path.join(scratch, name)):
            wrong.append(f"makes {name}")
    return wrong


def chains(examples):
    """The options table's examples in chains: an example that names a file
    an earlier one writes runs after it, in the same folder."""
    groups = []
    for step in examples:
        words = set(step[1].split())
        after = next((g for g in groups for earlier in g
                      if words & {name for name, _ in parse_claim(earlier[2])[0]["writes"]}), None)
        if after is None:
            groups.append([step])
        else:
            after.append(step)
    return groups


def run_steps(steps, build, folder):
    faults = []
    env = run_environment(folder)
    for number, command, comment in steps:
        for wrong in run_one(command, comment, build, folder, env):
            faults.append((number, f"README.md:{number}: {command}: {wrong}"))
    return faults


def run_faults(readme, build):
    """Runs the blocks' commands in README order in one scratch folder, then
    the options table's examples, each chain from its own copy of that
    folder and the chains side by side (a run of the sanitizer build takes
    a while)."""
    if not os.path.isfile(os.path.join(build, "kinet")):
        return [f"{build}/kinet is not built: the README's commands need it"]

    def runnable(command, comment):
        return command not in NOT_RUN and parse_claim(comment)[0] is not None

    commands = [(n, c, m) for n, c, m, _ in readme.commands if runnable(c, m)]
    examples = [(n, c, m) for n, _, c, m in readme.options if runnable(c, m)]
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        base = os.path.join(scratch, "readme")
        os.makedirs(base)
        for name, text in readme.files:
            with open(os.path.join(base, name), "w", encoding="utf-8") as f:
                f.write(text)
        faults += run_steps(commands, build, base)
        groups = chains(examples)
        folders = []
        for i, _ in enumerate(groups):
            folders.append(os.path.join(scratch, f"options{i}"))
            shutil.copytree(base, folders[-1], symlinks=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            for found in pool.map(lambda job: run_steps(job[0], build, job[1]), zip(groups, folders)):
                faults += found
    return [text for _, text in sorted(faults)]


def check(root, build, run=True):
    readme = Readme(open(os.path.join(root, "README.md"), encoding="utf-8").read())
    faults = static_faults(root, readme)
    if run:
        faults += run_faults(readme, build)
    return faults


def main():
    args = [a for a in sys.argv[1:] if a != "--no-run"]
    if len(args) != 2:
        print(__doc__)
        return 2
    faults = check(args[0], os.path.abspath(args[1]), run="--no-run" not in sys.argv)
    for fault in faults:
        print(fault)
    for command, reason in NOT_RUN.items():
        print(f"not run: {command}: {reason}")
    if faults:
        print(f"{len(faults)} disagreements between the README's commands and the program")
        return 1
    print("the README's commands do what it says, and its options table matches the program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
