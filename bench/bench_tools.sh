# Shared by the whole-process comparison scripts (sourced).

# Stops with a message unless each program exists: paths must be
# executable files, bare names must be on the PATH.
need_tools() {
    local tool
    for tool in "$@"; do
        if [[ "$tool" == */* ]]; then
            [[ -x "$tool" ]] || { echo "$tool not found (build the Release configuration first)" >&2; exit 1; }
        else
            command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
        fi
    done
}

# Runs a Google Benchmark program and a peer command in turn for `rounds`
# rounds and prints, for each NAME=LABEL, the best CPU time of each side in
# milliseconds and their ratio. The peer prints "NAME milliseconds" lines.
# Usage: alternate_rounds TMP ROUNDS TITLE PEER_NAME "BENCH ARGS..." "PEER COMMAND" NAME=LABEL...
alternate_rounds() {
    local tmp=$1 rounds=$2 title=$3 peer=$4 bench_cmd=$5 peer_cmd=$6 round
    shift 6
    for round in $(seq "$rounds"); do
        eval "$bench_cmd --benchmark_format=json --benchmark_min_time=1" >"$tmp/kinet.$round.json" 2>/dev/null
        eval "$peer_cmd" >"$tmp/peer.$round.txt"
    done
    python3 - "$tmp" "$rounds" "$title" "$peer" "$@" <<'PY'
import json, sys
tmp, rounds, title, peer = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rows = [arg.split("=", 1) for arg in sys.argv[5:]]
def ms(b):
    return b["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
kinet, other = {}, {}
for r in range(1, rounds + 1):
    for b in json.load(open(f"{tmp}/kinet.{r}.json"))["benchmarks"]:
        kinet[b["name"]] = min(ms(b), kinet.get(b["name"], float("inf")))
    for line in open(f"{tmp}/peer.{r}.txt"):
        name, v = line.split()
        other[name] = min(float(v), other.get(name, float("inf")))
width = max(len(title), *(len(label) for _, label in rows)) + 2
head = f"{peer} ms"
print(f"{title:<{width}}{'kinet ms':>10}{head:>{len(head) + 2}}{'ratio':>8}")
for name, label in rows:
    print(f"{label:<{width}}{kinet[name]:>10.2f}{other[name]:>{len(head) + 2}.2f}{kinet[name] / other[name]:>8.2f}")
PY
}
