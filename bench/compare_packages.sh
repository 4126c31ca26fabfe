#!/usr/bin/env bash
# Whole-process speed of script code as a player runs it: each algorithm is a
# package made with the package builder (kpkg) whose room creation code does
# the work, started by the kinet program headless exactly as a game is run.
# Lua 5.4 and Python 3 run the same algorithms as whole processes in the same
# rounds. Every time has its start-up taken off (the best run of an empty
# package or script), each keeps its best of several rounds (5 by default),
# and the ratios are printed (Kinet time / other time; below 1 means Kinet is
# faster), with the aim of each. Times are the processes' CPU time (user and
# system), which other load on a shared machine disturbs far less than the
# wall clock.
# Usage: bench/compare_packages.sh [build dir] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-5}"
kinet="$build/kinet"
kpkg="$build/tools/pkgbuild/kpkg"
. "$here/bench_tools.sh"
need_tools "$kinet" "$kpkg" lua5.4 python3

# The algorithms and sizes of the issue's aims; the counting loop adds an
# instance variable each step as the in-process comparison does.
LOOP=10000000
FIB=30
STRINGS=100000
ARRAY=1000000

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Package sources: one room whose creation code runs the algorithm and
# shows its result.
package() {  # name, code lines
    cat >"$tmp/$1.kpkg" <<EOF
header project=Bench$1 version=15 major=2 order=rm_a
$2
room rm_a code=RoomCode
EOF
    "$kpkg" "$tmp/$1.kpkg" -o "$tmp/$1.win" >/dev/null
}
show='    call.i show_debug_message 1
    popz.v
    exit.i
end'

# while (local.i < $1) ... goes to $2 when done; i = i + 1 and back to $1.
loop_test() {
    printf '    push.l.v local.i\n    push.d %s\n    set.d.v lt\n    bf %s' "$1" "$2"
}
loop_next() {
    printf '    push.l.v local.i\n    push.d 1\n    add.d.v\n    pop.v.v local.i\n    b %s' "$1"
}

package empty "code RoomCode
    exit.i
end"

package count "code RoomCode locals=2
    push.d 1
    pop.v.d self.step
    push.d 0
    pop.v.d local.sum
    push.d 0
    pop.v.d local.i
top:
$(loop_test $LOOP done)
    push.l.v local.sum
    push.l.v local.i
    add.v.v
    push.v self.step
    add.v.v
    pop.v.v local.sum
$(loop_next top)
done:
    push.l.v local.sum
$show"

package fib "code Fib args=1
    push.v builtin.argument0
    push.d 2
    set.d.v lt
    bf recurse
    push.v builtin.argument0
    ret.v
recurse:
    push.v builtin.argument0
    push.d 1
    sub.d.v
    call.i fib 1
    push.v builtin.argument0
    push.d 2
    sub.d.v
    call.i fib 1
    add.v.v
    ret.v
end
script fib Fib
code RoomCode
    push.d $FIB
    conv.d.v
    call.i fib 1
$show"

package concat "code RoomCode locals=2
    push.s \"\"
    pop.v.s local.s
    push.d 0
    pop.v.d local.i
top:
$(loop_test $STRINGS done)
    push.l.v local.s
    push.s \"x\"
    add.s.v
    pop.v.v local.s
$(loop_next top)
done:
    push.l.v local.s
    call.i string_length 1
$show"

package array "code RoomCode locals=3
    push.d 0
    pop.v.d local.i
fill:
$(loop_test $ARRAY summing)
    push.l.v local.i
    push.l.v local.i
    conv.v.i
    pop.v.v local.a[]
$(loop_next fill)
summing:
    push.d 0
    pop.v.d local.i
    push.d 0
    pop.v.d local.sum
sum:
$(loop_test $ARRAY done)
    push.l.v local.sum
    push.l.v local.i
    conv.v.i
    push.v local.a[]
    add.v.v
    pop.v.v local.sum
$(loop_next sum)
done:
    push.l.v local.sum
$show"

cat >"$tmp/empty.lua" <<'LUA'
LUA
cat >"$tmp/count.lua" <<LUA
local self = { step = 1 }
local i, sum = 0, 0
while i < $LOOP do sum = sum + i + self.step; i = i + 1 end
print(sum)
LUA
cat >"$tmp/fib.lua" <<LUA
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib($FIB))
LUA
cat >"$tmp/concat.lua" <<LUA
local s, i = "", 0
while i < $STRINGS do s = s .. "x"; i = i + 1 end
print(#s)
LUA
cat >"$tmp/array.lua" <<LUA
local t, i = {}, 0
while i < $ARRAY do t[i] = i; i = i + 1 end
local sum = 0
i = 0
while i < $ARRAY do sum = sum + t[i]; i = i + 1 end
print(sum)
LUA

cat >"$tmp/empty.py" <<'PY'
PY
cat >"$tmp/count.py" <<PY
class Obj:
    def __init__(self): self.step = 1
def main(me):
    i = 0; total = 0
    while i < $LOOP:
        total = total + i + me.step; i = i + 1
    print(total)
main(Obj())
PY
cat >"$tmp/fib.py" <<PY
def fib(n): return n if n < 2 else fib(n - 1) + fib(n - 2)
print(fib($FIB))
PY
cat >"$tmp/concat.py" <<PY
def main():
    s = ""; i = 0
    while i < $STRINGS:
        s = s + "x"; i = i + 1
    print(len(s))
main()
PY
cat >"$tmp/array.py" <<PY
def main():
    t = []; i = 0
    while i < $ARRAY:
        t.append(i); i = i + 1
    total = 0; i = 0
    while i < $ARRAY:
        total = total + t[i]; i = i + 1
    print(total)
main()
PY

python3 - "$tmp" "$rounds" "$kinet" <<'PY'
import os, subprocess, sys
tmp, rounds, kinet = sys.argv[1], int(sys.argv[2]), sys.argv[3]
names = ["empty", "count", "fib", "concat", "array"]
env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "save"))

def run(cmd):
    # CPU time of the process (user + system): a shared machine's other load
    # skews it far less than the wall clock.
    child = subprocess.Popen(cmd, cwd=tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    stdout, stderr = child.stdout.read(), child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({child.returncode}): {stderr.strip()}")
    return (usage.ru_utime + usage.ru_stime) * 1000, stdout

def kinet_run(name):
    out = os.path.join(tmp, name + ".out")
    if os.path.exists(out):  # the program appends to its output file
        os.remove(out)
    elapsed, _ = run([kinet, "-headless", "-game", name + ".win", "-output", out])
    if not os.path.exists(out):  # nothing shown (the empty package)
        return elapsed, ""
    with open(out) as f:
        return elapsed, f.read().strip()

best = {}
results = {}
for _ in range(rounds):
    for name in names:
        for lang, f in (("kinet", lambda n: kinet_run(n)),
                        ("lua", lambda n: run(["lua5.4", n + ".lua"])),
                        ("python", lambda n: run(["python3", n + ".py"]))):
            elapsed, text = f(name)
            key = (lang, name)
            best[key] = min(elapsed, best.get(key, elapsed))
            results[key] = text.strip()

for name in names[1:]:
    got = {lang: results[(lang, name)] for lang in ("kinet", "lua", "python")}
    print(f"{name:<8} results: kinet {got['kinet']!r}, lua {got['lua']!r}, python {got['python']!r}")
print(f"start-up (best): kinet {best[('kinet', 'empty')]:.1f} ms, lua {best[('lua', 'empty')]:.1f} ms, "
      f"python {best[('python', 'empty')]:.1f} ms")
aims = {"count": ("lua", 1.2), "fib": ("lua", 1.2), "concat": ("python", 1.0), "array": ("lua", 2.0)}
print(f"{'benchmark':<10}{'kinet ms':>10}{'lua ms':>10}{'python ms':>11}{'k/lua':>8}{'k/py':>8}   aim")
for name in names[1:]:
    k, l, p = (max(best[(lang, name)] - best[(lang, "empty")], 0.01) for lang in ("kinet", "lua", "python"))
    lang, limit = aims[name]
    ratio = k / (l if lang == "lua" else p)
    verdict = "met" if ratio <= limit else "missed"
    print(f"{name:<10}{k:>10.1f}{l:>10.1f}{p:>11.1f}{k / l:>8.2f}{k / p:>8.2f}   k/{'lua' if lang == 'lua' else 'py'} <= {limit} {verdict}")
PY
