#!/usr/bin/env bash
# Times the script benchmarks of bench_script_compare against the same
# algorithms in Lua 5.4 and Python 3, in one run, and prints each ratio
# (Kinet time / other time; below 1 means Kinet is faster). The three run
# in turn for several rounds (5 by default) and each keeps its best time, so a shared or
# frequency-scaling machine skews the ratios less.
# Usage: bench/compare_lua_python.sh [path/to/bench_script_compare] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../build/bench/bench_script_compare}"
rounds="${2:-5}"
if [[ ! -x "$bench" ]]; then
    echo "bench_script_compare not found at $bench (run ./scripts/run-tests.sh or build the Release configuration first)" >&2
    exit 1
fi
for tool in lua5.4 python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

# Problem sizes: keep in step with bench/script_compare.cpp.
LOOP=1000000
FIB=24
STRINGS=20000
ARRAY=100000

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/bench.lua" <<LUA
local function timeit(f)
  local runs, start = 0, os.clock()
  repeat f(); runs = runs + 1 until os.clock() - start > 1.0
  return (os.clock() - start) * 1000 / runs
end
local self = { step = 1 }
local function count_loop()
  local i, sum = 0, 0
  while i < $LOOP do sum = sum + i + self.step; i = i + 1 end
  return sum
end
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function string_build()
  local s, i = "", 0
  while i < $STRINGS do s = s .. "ab"; i = i + 1 end
  return i
end
local function array_fill_sum()
  local t, i = {}, 0
  while i < $ARRAY do t[i] = i; i = i + 1 end
  local sum = 0
  i = 0
  while i < $ARRAY do sum = sum + t[i]; i = i + 1 end
  return sum
end
print("BM_CountingLoop " .. timeit(count_loop))
print("BM_FibRecursive " .. timeit(function() return fib($FIB) end))
print("BM_StringBuild " .. timeit(string_build))
print("BM_ArrayFillSum " .. timeit(array_fill_sum))
LUA

cat >"$tmp/bench.py" <<PY
import sys, time
sys.setrecursionlimit(10000)
def timeit(f):
    runs, start = 0, time.perf_counter()
    while True:
        f(); runs += 1
        if time.perf_counter() - start > 1.0:
            return (time.perf_counter() - start) * 1000 / runs
class Obj:
    def __init__(self): self.step = 1
me = Obj()
def count_loop():
    i = 0; total = 0
    while i < $LOOP:
        total = total + i + me.step; i = i + 1
    return total
def fib(n): return n if n < 2 else fib(n - 1) + fib(n - 2)
def string_build():
    s = ""; i = 0
    while i < $STRINGS:
        s = s + "ab"; i = i + 1
    return i
def array_fill_sum():
    t = []; i = 0
    while i < $ARRAY:
        t.append(i); i = i + 1
    total = 0; i = 0
    while i < $ARRAY:
        total = total + t[i]; i = i + 1
    return total
print("BM_CountingLoop", timeit(count_loop))
print("BM_FibRecursive", timeit(lambda: fib($FIB)))
print("BM_StringBuild", timeit(string_build))
print("BM_ArrayFillSum", timeit(array_fill_sum))
PY

for round in $(seq "$rounds"); do
    "$bench" --benchmark_format=json --benchmark_min_time=1 >"$tmp/kinet.$round.json" 2>/dev/null
    lua5.4 "$tmp/bench.lua" >"$tmp/lua.$round.txt"
    python3 "$tmp/bench.py" >"$tmp/python.$round.txt"
done

python3 - "$tmp" "$rounds" <<'PY'
import json, sys
tmp, rounds = sys.argv[1], int(sys.argv[2])
def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale
def best(tables):
    out = {}
    for t in tables:
        for name, v in t.items():
            out[name] = min(v, out.get(name, v))
    return out
def kinet_table(path):
    return {b["name"]: ms(b) for b in json.load(open(path))["benchmarks"] if "error_occurred" not in b}
def table(path):
    return {name: float(v) for name, v in (line.split() for line in open(path) if line.strip())}
kinet = best(kinet_table(f"{tmp}/kinet.{r}.json") for r in range(1, rounds + 1))
lua = best(table(f"{tmp}/lua.{r}.txt") for r in range(1, rounds + 1))
py = best(table(f"{tmp}/python.{r}.txt") for r in range(1, rounds + 1))
print(f"{'benchmark':<18}{'kinet ms':>12}{'lua ms':>10}{'python ms':>11}{'k/lua':>10}{'k/py':>10}")
for name in ["BM_CountingLoop", "BM_FibRecursive", "BM_StringBuild", "BM_ArrayFillSum"]:
    k = kinet.get(name)
    if k is None:
        print(f"{name:<18}{'failed':>10}")
        continue
    print(f"{name:<18}{k:>12.2f}{lua[name]:>10.2f}{py[name]:>11.2f}{k / lua[name]:>10.2f}{k / py[name]:>10.2f}")
PY
