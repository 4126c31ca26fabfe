#!/usr/bin/env python3
"""Soak: runs N copies of a set of real games for M minutes on a loaded
machine and reports every run that crashed.

Each copy is a slot that runs the games in turn, one after another, each run
in a fresh folder of its own; the long games (the frame game, the tick game,
the JavaScript-mode game that keeps instances in arrays and objects, and the
games of instance ids in arrays and of data structures made and destroyed)
play until the soak's time is up or for --run-seconds, the sample and
the platformer scenario end by themselves, so games keep starting and
ending beside the long ones, as on a busy machine. All runs share one save
root and one temporary root, as the games of one account do. Busy loops
(--load) keep every core busy meanwhile.

A run counts as a crash when it ends by a signal it was not sent, with an
exit code its game does not end with, with a fatal signal, sanitizer or
C library heap report on its standard error, or (a long game) without its
closing line. The resident memory of every long run is read from /proc
every few seconds: a run of at least three minutes whose memory keeps
rising after its first minute, by 150 kB a minute or more, counts as a
failure, as a crash does, and each game's rise per minute is reported. The
folders of failed runs are kept under the work folder; the others are
removed. The exit code is 1 when any run failed.

  scripts/run-soak.py --copies 8 --minutes 60 --load 8
  scripts/run-soak.py --build build-asan --minutes 10     # a sanitizer build

The build folder must hold kinet and kpkg (scripts/setup.sh with
KINET_TARGETS="kinet kpkg" makes them). With --window the sample and the
frame game run in windows on an Xvfb display of their own.
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What a crashed or corrupted run leaves on its standard error.
CRASH_MARKS = re.compile(
    r"Fatal signal|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|"
    r"runtime error:|corrupted|double free|free\(\): |malloc\(\): |munmap_chunk|realloc\(\): ")


def solid_png(size, rgba):
    """A size x size PNG of one colour."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgba) * size
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * size)) + chunk(b"IEND", b""))


def raw_string(path, name):
    """The raw string literal NAME = R"( ... )" of a C++ test file."""
    text = open(path, encoding="utf-8").read()
    match = re.search(re.escape(name) + r'\s*=\s*R"\((.*?)\)"', text, re.S)
    if match is None:
        raise SystemExit("run-soak: no game %s in %s" % (name, path))
    return match.group(1)


# Memory is judged on runs at least this long, after their first minute: a
# run keeps rising when its memory rises by RISE_PER_MINUTE_KB a minute or
# more (the median of its last fifth against the median of its first fifth
# after that minute) and its last fifth lies wholly above its first, so that
# noise alone never fails a run.
JUDGED_SECONDS = 180
WARM_UP_SECONDS = 60
RISE_PER_MINUTE_KB = 150
SAMPLE_SECONDS = 5


def resident_kb(pid):
    """VmRSS of a running process in kB, or None."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2.0


def memory_rise(samples):
    """(rise in kB, kB per minute, whether the last fifth lies wholly above
    the first) of (seconds, kB) samples after the warm-up, or None when the
    run is too short to tell."""
    if not samples or samples[-1][0] < JUDGED_SECONDS:
        return None
    after = [s for s in samples if s[0] >= WARM_UP_SECONDS]
    fifth = max(1, len(after) // 5)
    first, last = after[:fifth], after[-fifth:]
    rise = median(kb for _, kb in last) - median(kb for _, kb in first)
    minutes = (median(t for t, _ in last) - median(t for t, _ in first)) / 60.0
    above = min(kb for _, kb in last) > max(kb for _, kb in first)
    return rise, (rise / minutes if minutes > 0 else 0.0), above


def kept_rising(rise):
    """The judgement of a memory_rise result: a text saying how memory kept
    rising, or None. The rate is judged to the whole kB a minute it is
    reported in."""
    if rise is None:
        return None
    kb, per_minute, above = rise
    if above and round(per_minute) >= RISE_PER_MINUTE_KB:
        return "memory kept rising: %d kB after its first minute, %.0f kB a minute" % (kb, per_minute)
    return None


class Game:
    def __init__(self, name, source, long_run, ends_itself, exit_codes, files=None, windowed=False,
                 closing="alarms "):
        self.name = name
        self.source = source            # package source text
        self.long_run = long_run        # plays for as long as the soak gives it
        self.ends_itself = ends_itself  # ends by itself (a long one once KINET_LONG_RUN_SECONDS pass)
        self.exit_codes = exit_codes    # the codes it ends with by itself
        self.files = files or {}        # name -> bytes, laid beside the package
        self.windowed = windowed
        self.closing = closing          # the start of its closing line
        self.package = None
        self.runs = 0
        self.crashes = 0
        self.rises = []                 # (kB per minute, minutes) of each judged run


def games(selected, windowed):
    long_run = os.path.join(ROOT, "tests", "run", "long_run")
    table = {
        "frame": lambda: Game("frame", open(os.path.join(long_run, "frame_game.kpkg")).read(), True, True, {0},
                              windowed=windowed),
        # The game of the report: it plays until it is stopped.
        "tick": lambda: Game("tick", open(os.path.join(long_run, "tick_game.kpkg")).read(), True, False, {0}),
        "js": lambda: Game("js", open(os.path.join(long_run, "js_game.kpkg")).read(), True, True, {0},
                           closing="closing "),
        "ids": lambda: Game("ids", open(os.path.join(long_run, "ids_game.kpkg")).read(), True, True, {0},
                            closing="closing "),
        "ds": lambda: Game("ds", open(os.path.join(long_run, "ds_game.kpkg")).read(), True, True, {0},
                           closing="closing "),
        # Headless it ends after its room's creation code; in a window it
        # plays until it is stopped.
        "sample": lambda: Game("sample", open(os.path.join(ROOT, "sample", "sample.kpkg")).read(), False,
                               not windowed, {0}, windowed=windowed),
        # It ends by design on a variable its boss never set: a fatal error.
        "platformer": lambda: Game(
            "platformer",
            raw_string(os.path.join(ROOT, "tests", "run", "platformer_scenario_program_test.cpp"), "kPlatformer"),
            False, True, {255}, {"tile.png": solid_png(8, (255, 255, 255, 255))}),
    }
    chosen = []
    for name in selected.split(","):
        if name not in table:
            raise SystemExit("run-soak: no game '%s' (games: %s)" % (name, ", ".join(table)))
        chosen.append(table[name]())
    return chosen


class Soak:
    def __init__(self, args, game_list, work):
        self.args = args
        self.games = game_list
        self.work = work
        self.kinet = os.path.join(args.build, "kinet")
        self.deadline = time.monotonic() + args.minutes * 60
        self.lock = threading.Lock()
        self.crashes = []
        self.serial = 0
        self.loads = []
        self.display = None

    def environment(self, game, seconds):
        env = dict(os.environ)
        env.update({"ALSOFT_DRIVERS": "null", "XDG_DATA_HOME": os.path.join(self.work, "save"),
                    "XDG_CACHE_HOME": os.path.join(self.work, "cache"), "TMPDIR": os.path.join(self.work, "tmp"),
                    "KINET_LONG_RUN_SECONDS": str(seconds)})
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        if game.windowed and self.display is not None:
            env["DISPLAY"] = self.display
            env.pop("SDL_VIDEODRIVER", None)
        else:
            env["SDL_VIDEODRIVER"] = "offscreen"
        return env

    def run_once(self, slot, game):
        left = self.deadline - time.monotonic()
        if left < 5:
            return False
        with self.lock:
            self.serial += 1
            serial = self.serial
        folder = os.path.join(self.work, "runs", "%s-%d-%d" % (game.name, slot, serial))
        os.makedirs(folder)
        shutil.copy(game.package, os.path.join(folder, "data.win"))
        for name, data in game.files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        seconds = int(min(left - 2, self.args.run_seconds)) if game.long_run else 0
        windowed = game.windowed and self.display is not None
        command = [self.kinet] + ([] if windowed else ["-headless"]) + ["-game", "data.win", "-output", "out.txt"]
        # One that ends by itself and overstays by a minute has hung; one
        # that plays until it is stopped is stopped when its time is up.
        limit = seconds + 60 if game.ends_itself else max(seconds, 10)
        started = time.monotonic()
        with open(os.path.join(folder, "stdout.txt"), "wb") as out, open(os.path.join(folder, "stderr.txt"), "wb") as err:
            process = subprocess.Popen(command, cwd=folder, env=self.environment(game, seconds), stdout=out, stderr=err,
                                       stdin=subprocess.DEVNULL)
            sent = None
            samples = []
            try:
                code = self.wait_sampling(process, started, limit, samples if game.long_run else None)
            except subprocess.TimeoutExpired:
                sent = signal.SIGTERM
                process.send_signal(sent)
                try:
                    code = process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    sent = signal.SIGKILL
                    process.kill()
                    code = process.wait()
        problem = self.judge(game, folder, code, sent)
        rise = memory_rise(samples)
        if rise is not None:
            with open(os.path.join(folder, "memory.txt"), "w") as f:
                f.writelines("%d %d\n" % s for s in samples)
            problem = problem or kept_rising(rise)
        with self.lock:
            if rise is not None:
                game.rises.append((rise[1], samples[-1][0] / 60.0))
            game.runs += 1
            if problem:
                game.crashes += 1
                self.crashes.append("%s: %s (after %.0f s) in %s" % (game.name, problem, time.monotonic() - started, folder))
                print("CRASH %s: %s (%s)" % (game.name, problem, folder), flush=True)
        if not problem:
            shutil.rmtree(folder, ignore_errors=True)
        return True

    @staticmethod
    def wait_sampling(process, started, limit, samples):
        """process.wait(timeout=limit), appending (seconds, kB) to samples
        every few seconds meanwhile when samples is a list."""
        if samples is None:
            return process.wait(timeout=limit)
        end = started + limit
        while True:
            try:
                return process.wait(timeout=max(0.0, min(SAMPLE_SECONDS, end - time.monotonic())))
            except subprocess.TimeoutExpired:
                if time.monotonic() >= end:
                    raise
            kb = resident_kb(process.pid)
            if kb is not None:
                samples.append((time.monotonic() - started, kb))

    def judge(self, game, folder, code, sent):
        err = open(os.path.join(folder, "stderr.txt"), "rb").read().decode("utf-8", "replace")
        mark = CRASH_MARKS.search(err)
        if mark:
            line = err[err.rfind("\n", 0, mark.start()) + 1:].split("\n", 1)[0]
            return "standard error says: " + line.strip()[:200]
        if sent == signal.SIGKILL:
            return "did not end within 30 s of the stop signal"
        if sent is not None:
            if game.ends_itself:
                return "did not end by itself (stopped)"
            # A stopped game ends by the stop signal, which it raises again.
            if code not in (-signal.SIGTERM, 128 + signal.SIGTERM, 0):
                return "ended with %d after the stop signal" % code
        elif code < 0:
            return "ended by signal %d" % -code
        elif code not in game.exit_codes:
            return "exit code %d" % code
        if game.long_run:
            path = os.path.join(folder, "out.txt")
            out = open(path, "rb").read().decode("utf-8", "replace") if os.path.exists(path) else ""
            if game.ends_itself and game.closing not in out:
                return "no closing line in its output"
            if "frame " not in out:
                return "no frame line in its output"
        return None

    def slot(self, index):
        turn = index
        while time.monotonic() < self.deadline:
            game = self.games[turn % len(self.games)]
            turn += 1
            if not self.run_once(index, game):
                break

    def watch_load(self):
        while time.monotonic() < self.deadline:
            with open("/proc/loadavg") as f:
                self.loads.append(float(f.read().split()[0]))
            time.sleep(10)


def busy_loops(count, seconds, nice):
    """`count` processes that spin for `seconds` at the given nice value."""
    loop = "import time\nend = time.monotonic() + %d\nwhile time.monotonic() < end:\n    pass\n" % seconds
    return [subprocess.Popen([sys.executable, "-c", loop], preexec_fn=lambda: os.nice(nice)) for _ in range(count)]


def start_xvfb():
    if shutil.which("Xvfb") is None:
        raise SystemExit("run-soak: --window needs Xvfb")
    for number in range(90, 140):
        if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                return server, ":%d" % number
            time.sleep(0.05)
        server.kill()
    raise SystemExit("run-soak: no display for Xvfb")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="folder with kinet and kpkg (build/)")
    parser.add_argument("--copies", type=int, default=8, help="games running at once (8)")
    parser.add_argument("--minutes", type=float, default=60, help="length of the soak (60)")
    parser.add_argument("--load", type=int, default=os.cpu_count(), help="busy loops beside the games (one per core)")
    parser.add_argument("--load-nice", type=int, default=0,
                        help="nice value of the busy loops (0: they compete with the games as other programs do)")
    parser.add_argument("--games", default="frame,tick,js,ids,ds,sample,platformer", help="games to run in turn")
    parser.add_argument("--run-seconds", type=int, default=600, help="longest single run of a long game (600)")
    parser.add_argument("--window", action="store_true", help="the sample and the frame game in Xvfb windows")
    parser.add_argument("--work", help="work folder (a new one under /tmp); crashed runs are kept there")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    for tool in ("kinet", os.path.join("tools", "pkgbuild", "kpkg")):
        if not os.access(os.path.join(args.build, tool), os.X_OK):
            raise SystemExit("run-soak: %s is not built (KINET_TARGETS=\"kinet kpkg\" scripts/setup.sh)" %
                             os.path.join(args.build, tool))
    work = args.work or tempfile.mkdtemp(prefix="kinet-soak-")
    for sub in ("runs", "save", "cache", "tmp", "packages"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    game_list = games(args.games, args.window)
    for game in game_list:
        source = os.path.join(work, "packages", game.name + ".kpkg")
        with open(source, "w") as f:
            f.write(game.source)
        game.package = os.path.join(work, "packages", game.name + ".win")
        subprocess.run([os.path.join(args.build, "tools", "pkgbuild", "kpkg"), source, "-o", game.package], check=True)

    soak = Soak(args, game_list, work)
    xvfb = None
    if args.window:
        xvfb, soak.display = start_xvfb()
    loops = busy_loops(args.load, int(args.minutes * 60) + 5, args.load_nice)
    print("soak: %d copies of %s for %g minutes, %d busy loops, build %s, work folder %s" %
          (args.copies, ", ".join(g.name for g in game_list), args.minutes, args.load, args.build, work), flush=True)
    threads = [threading.Thread(target=soak.slot, args=(i,)) for i in range(args.copies)]
    threads.append(threading.Thread(target=soak.watch_load))
    for t in threads:
        t.start()
    try:
        for t in threads:
            t.join()
    finally:
        for loop in loops:
            loop.kill()
            loop.wait()
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()

    total = sum(g.runs for g in game_list)
    crashed = sum(g.crashes for g in game_list)
    for game in game_list:
        line = "  %-10s runs %4d  crashes %d" % (game.name, game.runs, game.crashes)
        if game.rises:
            minutes = sum(m for _, m in game.rises)
            line += "  memory rise %.0f kB a minute over %.0f judged minutes (highest %.0f)" % (
                sum(r * m for r, m in game.rises) / minutes, minutes, max(r for r, _ in game.rises))
        print(line)
    if soak.loads:
        print("load average (1 min): min %.1f, mean %.1f, max %.1f" %
              (min(soak.loads), sum(soak.loads) / len(soak.loads), max(soak.loads)))
    for line in soak.crashes:
        print("  " + line)
    print("soak: %d copies, %g minutes, %d runs, %d crashes (memory that kept rising included)" %
          (args.copies, args.minutes, total, crashed))
    if crashed == 0 and args.work is None:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if crashed else 0


if __name__ == "__main__":
    sys.exit(main())
