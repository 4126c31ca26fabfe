#!/usr/bin/env bash
# Cost per name of variables a game makes by name at run time, with few and
# with many names: packages made with the package builder (kpkg) whose room
# creation code sets N new globals by name ("v0", "v1", ...) with
# variable_global_set and reads each back with variable_global_get, run by
# the kinet program headless as a game is run, for N = 2,000 and 20,000, in
# the slot layout of current packages (version 15) and in the older layout
# with one name list (version 14). Python 3 does the same with a dict in the
# same rounds. Each side times its own work (the game with get_timer, Python
# with its clock), so start-up does not blur the small case; each keeps its
# best of several rounds (5 by default), and the cost per name is printed
# with the ratio of 20,000 names to 2,000 (aim: at most 3).
# Usage: bench/compare_variable_names.sh [build dir] [rounds] [kinet program]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-5}"
kinet="${3:-$build/kinet}"
kpkg="$build/tools/pkgbuild/kpkg"
. "$here/bench_tools.sh"
need_tools "$kinet" "$kpkg" python3

FEW=2000
MANY=20000

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# while (local.i < N) ... goes to $2 when done; i = i + 1 and back to $1.
loop_test() {
    printf '    push.v local.i\n    push.d %s\n    set.d.v lt\n    bf %s' "$1" "$2"
}
loop_next() {
    printf '    push.v local.i\n    push.d 1\n    add.d.v\n    pop.v.v local.i\n    b %s' "$1"
}
# "v" + string(local.i), left on the stack.
name_of_i='    push.s "v"
    conv.s.v
    push.v local.i
    call.i string 1
    add.v.v'

package() {  # layout version, N
    cat >"$tmp/names_$1_$2.kpkg" <<EOF
header project=Names version=$1 major=2 order=rm_a
code RoomCode locals=3
    call.i get_timer 0
    pop.v.v local.t
    push.d 0
    pop.v.d local.i
made:
$(loop_test "$2" reading)
    push.v local.i
$name_of_i
    call.i variable_global_set 2
    popz.v
$(loop_next made)
reading:
    push.d 0
    pop.v.d local.i
    push.d 0
    pop.v.d local.sum
read:
$(loop_test "$2" done)
    push.v local.sum
$name_of_i
    call.i variable_global_get 1
    add.v.v
    pop.v.v local.sum
$(loop_next read)
done:
    push.v local.sum
    call.i show_debug_message 1
    popz.v
    call.i get_timer 0
    push.v local.t
    sub.v.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
room rm_a code=RoomCode
EOF
    "$kpkg" "$tmp/names_$1_$2.kpkg" -o "$tmp/names_$1_$2.win" >/dev/null
}
for version in 15 14; do
    for n in $FEW $MANY; do
        package $version $n
    done
done
for n in $FEW $MANY; do
    cat >"$tmp/names_$n.py" <<PY
import time
def main():
    start = time.perf_counter()
    g = {}
    for i in range($n):
        g["v" + str(i)] = i
    total = 0
    for i in range($n):
        total += g["v" + str(i)]
    print(total)
    print((time.perf_counter() - start) * 1e6)
main()
PY
done

python3 - "$tmp" "$rounds" "$kinet" "$FEW" "$MANY" <<'PY'
import os, subprocess, sys
tmp, rounds, kinet, few, many = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "save"))

def run(cmd):
    child = subprocess.run(cmd, cwd=tmp, env=env, capture_output=True, text=True)
    if child.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed: {child.stderr.strip()}")
    return child.stdout

def kinet_run(version, n):
    out = os.path.join(tmp, f"names_{version}_{n}.out")
    if os.path.exists(out):  # the program appends to its output file
        os.remove(out)
    run([kinet, "-headless", "-game", f"names_{version}_{n}.win", "-output", out])
    with open(out) as f:
        return f.read()

# Each run shows the sum it read back, then the microseconds its work took.
sides = {"kinet, slot layout": lambda n: kinet_run(15, n),
         "kinet, one name list": lambda n: kinet_run(14, n),
         "python3 dict": lambda n: run(["python3", f"names_{n}.py"])}
best = {}
for _ in range(rounds):
    for side, f in sides.items():
        for n in (few, many):
            total, us = f(n).split()
            if float(total) != n * (n - 1) // 2:
                sys.exit(f"{side} with {n} names read back {total}, not {n * (n - 1) // 2}")
            best[(side, n)] = min(float(us), best.get((side, n), float("inf")))

print(f"kinet: {kinet}")
print(f"{'names made and read':<24}{'us/name ' + str(few):>16}{'us/name ' + str(many):>16}{'ratio':>8}   aim")
for side in sides:
    cost = {n: best[(side, n)] / n for n in (few, many)}
    ratio = cost[many] / cost[few]
    aim = ("<= 3 " + ("met" if ratio <= 3 else "missed")) if side.startswith("kinet") else ""
    print(f"{side:<24}{cost[few]:>16.2f}{cost[many]:>16.2f}{ratio:>8.2f}   {aim}")
PY
