#!/usr/bin/env bash
# Debugger and profiler costs, whole runs of the kinet program on packages
# built with the package builder (kpkg):
# - a script-heavy game (each of 120 frames calls a script and a built-in
#   20,000 times) run normally, with profiling on ("-profiledump FILE 0"),
#   and for debugging with a debugger connected and no breakpoint: CPU time
#   of the whole run, best of the rounds;
# - a game with 10,000 instances: round trip and size of the status (1) and
#   state (11, every flag) replies of a connected debugger.
# Usage: bench/compare_debugger.sh [build dir] [rounds] [kinet program]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-5}"
kinet="${3:-$build/kinet}"
kpkg="$build/tools/pkgbuild/kpkg"
. "$here/bench_tools.sh"
need_tools "$kinet" "$kpkg" python3

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" \
    python3 "$here/debugger_run.py" "$tmp" "$rounds" "$kinet" "$kpkg"
