#!/bin/sh
# The JavaScript runtime's benchmark work timed in node (Debian's nodejs) for
# comparison: number text of 1M doubles, a full collection with 1M live
# objects, bytes per small object, 10M member get/set, 100,000 keys on one
# object, 1M calls and String method loops on a String object and on a
# primitive text. Run bench_js_runtime for this runtime's figures.
set -e
command -v node >/dev/null || { echo "node is not installed"; exit 1; }
run() { node --expose-gc "$@" -e "$SCRIPT"; }
SCRIPT='
const t = (label, f) => { const s = process.hrtime.bigint(); const r = f(); console.log(label, Number(process.hrtime.bigint() - s) / 1e6, "ms", r === undefined ? "" : r); };
const buf = new DataView(new ArrayBuffer(8)); let seed = 11n;
const vals = []; while (vals.length < 1000000) { seed = (seed * 6364136223846793005n + 1442695040888963407n) & 0xFFFFFFFFFFFFFFFFn; buf.setBigUint64(0, seed); const d = buf.getFloat64(0); if (Number.isFinite(d)) vals.push(d); }
t("number text 1M", () => { let n = 0; for (const d of vals) n += String(d).length; return n; });
let live = null; for (let i = 0; i < 1000000; ++i) live = { next: live };
t("full collection, 1M live", () => gc());
gc(); const before = process.memoryUsage().heapUsed; let small = null; for (let i = 0; i < 100000; ++i) small = { next: small }; gc();
console.log("bytes per small object", (process.memoryUsage().heapUsed - before) / 100000);
t("member get/set 10M", () => { const o = { count: 0 }; for (let i = 0; i < 10000000; ++i) o.count = o.count + 1; return o.count; });
t("100,000 keys", () => { const o = {}; for (let i = 0; i < 100000; ++i) o["k" + i] = 1; return Object.keys(o).length; });
let text = ""; while (text.length < 1000) { for (let i = 0; i < 46; ++i) text += String.fromCharCode(97 + i % 26); text += "é😀Z"; } text += "needle";
const loops = (s) => { let total = 0; for (let i = 0; i < 100000; ++i) { const at = i % 1000; total += s.charCodeAt(at); total += s.indexOf("needle"); total += s.slice(at, at + 5).length; } return total; };
t("String methods 300k calls, String object", () => loops(new String(text)));
t("String methods 300k calls, primitive", () => loops(text));
t("1M calls", () => { function f(a) { const l = 1; return l; } let s = 0; for (let i = 0; i < 1000000; ++i) s += f(5); return s; });
'
echo "node --jitless:"; run --jitless
echo "node:"; run
