#!/usr/bin/env bash
# Times json_decode / json_encode (bench_json) against Python's json module
# on the same 1 MB document, in one run: the two take turns for several rounds
# (5 by default) and each keeps its best CPU time. Prints each ratio
# (Kinet time / Python time).
# Usage: bench/compare_json_python.sh [path/to/bench_json] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bench_tools.sh"
bench="${1:-${KINET_BUILD_DIR:-$here/../build}/bench/bench_json}"
rounds="${2:-5}"
need_tools "$bench" python3

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/json_peer.py" <<'PY'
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
        s = time.process_time(); f(); t.append(time.process_time() - s)
    return min(t) * 1000
print("BM_JsonDecode %f" % best(lambda: json.loads(text)))
print("BM_JsonEncode %f" % best(lambda: json.dumps(data)))
PY

for round in $(seq "$rounds"); do
    "$bench" --benchmark_format=json --benchmark_min_time=1 >"$tmp/kinet.$round.json" 2>/dev/null
    python3 "$tmp/json_peer.py" >"$tmp/python.$round.txt"
done

python3 - "$tmp" "$rounds" <<'PY'
import json, sys
tmp, rounds = sys.argv[1], int(sys.argv[2])
def ms(b):
    return b["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
kinet, py = {}, {}
for r in range(1, rounds + 1):
    for b in json.load(open(f"{tmp}/kinet.{r}.json"))["benchmarks"]:
        kinet[b["name"]] = min(ms(b), kinet.get(b["name"], float("inf")))
    for line in open(f"{tmp}/python.{r}.txt"):
        name, v = line.split()
        py[name] = min(float(v), py.get(name, float("inf")))
print(f"{'1 MB document':<16}{'kinet ms':>10}{'python ms':>11}{'k/py':>8}")
for name, label in (("BM_JsonDecode", "json_decode"), ("BM_JsonEncode", "json_encode")):
    print(f"{label:<16}{kinet[name]:>10.2f}{py[name]:>11.2f}{kinet[name] / py[name]:>8.2f}")
PY
