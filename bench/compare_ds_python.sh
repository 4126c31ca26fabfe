#!/bin/sh
# Times ds_map get and set over 1,000,000 string keys (bench_ds) against a
# Python dict doing the same work. Run after a build in build/ with benchmarks.
set -e
here=$(dirname "$0")
build=${KINET_BUILD_DIR:-$here/../build}
"$build/bench/bench_ds" --benchmark_filter='DsMap(Get|Set|Walk)1M|DsMapSetGet' --benchmark_min_time=1
python3 - <<'PY'
import time
keys = ["k%d" % i for i in range(1000000)]
def best(f, n=5):
    t = []
    for _ in range(n):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t) * 1000
def fill():
    d = {}
    for i, k in enumerate(keys):
        d[k] = float(i)
    return d
d = fill()
def get():
    s = 0.0
    for k in keys:
        s += d[k]
    return s
print("python dict get 1M  %.1f ms" % best(get))
print("python dict set 1M  %.1f ms (new dict)" % best(fill))
print("python dict walk 1M %.1f ms" % best(lambda: sum(1 for _ in d)))
PY
