#!/usr/bin/env bash
# Sorting and callback walks of a compiled JavaScript-mode game against
# node --jitless on the same arrays (bench/js_sort_game.py): each input
# shape of 100,000 numbers sorted with a comparator (its calls counted on
# both sides, then timed with a plain one), two in the default order, and
# forEach, map, filter and reduce with a script callback.
# Usage: bench/compare_js_sort_node.sh [build dir] [elements] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
. "$here/bench_tools.sh"
need_tools "$build/kinet" "$build/tools/pkgbuild/kpkg" node python3
python3 "$here/js_sort_game.py" "$build" "${2:-100000}" "${3:-5}"
