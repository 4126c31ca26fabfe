#!/usr/bin/env bash
# Times ds_map get over 1,000,000 string keys and over 1,000,000 real keys
# (bench_ds) against a Lua 5.4 table doing the same work, in one run: the two
# take turns for several rounds (5 by default) and each keeps its best time.
# Times are CPU times; prints each ratio (Kinet time / Lua time).
# Usage: bench/compare_ds_lua.sh [path/to/bench_ds] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/bench_tools.sh"
bench="${1:-${KINET_BUILD_DIR:-$here/../build}/bench/bench_ds}"
rounds="${2:-5}"
need_tools "$bench" lua5.4

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/map.lua" <<'LUA'
local N = 1000000
local function best(f)
  local b = math.huge
  for _ = 1, 3 do
    local s = os.clock(); f(); b = math.min(b, os.clock() - s)
  end
  return b * 1000
end
local keys, strings, reals = {}, {}, {}
for i = 0, N - 1 do
  keys[i + 1] = "k" .. i
  strings[keys[i + 1]] = i + 0.0
  reals[i + 0.0] = i + 0.0
end
print("BM_DsMapGet1M " .. best(function()
  local s = 0.0
  for i = 1, N do s = s + strings[keys[i]] end
  return s
end))
print("BM_DsMapGetReal1M " .. best(function()
  local s = 0.0
  for i = 0, N - 1 do s = s + reals[i + 0.0] end
  return s
end))
LUA

alternate_rounds "$tmp" "$rounds" "ds_map get, 1M keys" lua \
    "'$bench' --benchmark_filter='DsMapGet(Real)?1M\$'" "lua5.4 '$tmp/map.lua'" \
    BM_DsMapGet1M="string keys" BM_DsMapGetReal1M="real keys"
