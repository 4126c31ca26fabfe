#!/bin/sh
# Times the standard objects (bench_js_library) against node --jitless on
# the same inputs: sort of 100,000 numbers with a comparator, default sort of
# 100,000 strings, split and join of a 1 MB text, JSON.parse and stringify
# of a 1 MB document. Run after a build with -DKINET_BENCH=ON in build/.
set -e
here=$(dirname "$0")
build=${KINET_BUILD_DIR:-$here/../build}
"$build/bench/bench_js_library" --benchmark_min_time=1
node --jitless - <<'JS'
let state = 12345;
function next() { state = Number((BigInt(state) * 1103515245n + 12345n) & 0x7FFFFFFFn); return state % 1000000; }
function best(f, n) {
  let min = Infinity;
  for (let i = 0; i < n; i++) { const s = process.hrtime.bigint(); f(); min = Math.min(min, Number(process.hrtime.bigint() - s) / 1e6); }
  return min.toFixed(2);
}
const numbers = []; for (let i = 0; i < 100000; i++) numbers.push(next());
state = 12345;
const strings = []; for (let i = 0; i < 100000; i++) strings.push("s" + next());
state = 12345;
let text = ""; while (text.length < 1000000) { if (text.length) text += ","; text += "w" + next(); }
const items = [];
for (let i = 0; i < 8000; i++)
  items.push({id: i, name: "item" + i, tags: ["a" + (i % 7), "b" + (i % 13)], pos: {x: Math.floor(i / 2) + 0.5, y: -i},
              flags: [true, false, null], note: "some text to fill the record out"});
const doc = JSON.stringify({items});
console.log("node --jitless sort numbers with comparator 100k " + best(() => numbers.slice().sort((a, b) => a - b), 10) + " ms");
console.log("node --jitless default sort strings 100k        " + best(() => strings.slice().sort(), 10) + " ms");
console.log("node --jitless split and join 1 MB              " + best(() => text.split(",").join(","), 10) + " ms");
console.log("node --jitless JSON parse and stringify (" + doc.length + " bytes) " + best(() => JSON.stringify(JSON.parse(doc)), 10) + " ms");
JS
