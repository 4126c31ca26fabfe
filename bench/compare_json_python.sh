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

alternate_rounds "$tmp" "$rounds" "1 MB document" python "'$bench'" "python3 '$tmp/json_peer.py'" \
    BM_JsonDecode=json_decode BM_JsonEncode=json_encode
