#!/bin/sh
# Times json_decode / json_encode (bench_json) against Python's json module
# on the same 1 MB document. Run after a build in build/.
set -e
here=$(dirname "$0")
build=${KINET_BUILD_DIR:-$here/../build}
"$build/bench/bench_json" --benchmark_min_time=1
python3 - <<'PY'
import json, time
items = []
for i in range(8000):
    items.append({"id": i, "name": "item%d" % i, "tags": ["a%d" % (i % 7), "b%d" % (i % 13)],
                  "pos": {"x": i // 2 + 0.5, "y": -i}, "flags": [True, False, None],
                  "note": "some text to fill the record out"})
text = json.dumps({"items": items})
data = json.loads(text)
def best(f, n=20):
    t = []
    for _ in range(n):
        s = time.perf_counter(); f(); t.append(time.perf_counter() - s)
    return min(t) * 1000
print("python json.loads  %.2f ms (%d bytes)" % (best(lambda: json.loads(text)), len(text)))
print("python json.dumps  %.2f ms" % best(lambda: json.dumps(data)))
PY
