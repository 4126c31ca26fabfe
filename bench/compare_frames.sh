#!/usr/bin/env bash
# Whole-process speed of a game's frame, start-up and the map and JSON
# built-ins: packages made with the package builder (kpkg) and run by the
# kinet program headless exactly as a game runs, against Lua 5.4, Python 3
# and a small C++ program doing the same work in the same rounds.
#
# Each figure is a difference of two runs that differ only in the measured
# work (more frames, or the extra calls), so start-up and set-up drop out;
# times are the processes' CPU time (user and system), which a shared
# machine's other load disturbs far less than the wall clock, and each keeps
# its best of several rounds (3 by default). Ratios are printed beside the
# aims of each.
# Usage: bench/compare_frames.sh [build dir] [rounds] [kinet program] [groups]
# (groups: comma-separated, some of start,inst,move,place,collide,map,json)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-3}"
kinet="${3:-$build/kinet}"
kpkg="$build/tools/pkgbuild/kpkg"
. "$here/bench_tools.sh"
need_tools "$kinet" "$kpkg" lua5.4 python3 g++ /usr/bin/time

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$here/frames_peer.cpp" "$tmp/peer.cpp"
g++ -O2 -std=c++20 -I "$here/../src" -o "$tmp/peer" "$tmp/peer.cpp" "$here/../src/world/collision_tree.cpp"

python3 "$here/frames_packages.py" "$tmp" "$kpkg"
# No sound device and no desktop, as in the tests: an audio mixer thread
# would add its own CPU time to every run.
ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" python3 "$here/frames_run.py" "$tmp" "$rounds" "$kinet" "${4:-}"
