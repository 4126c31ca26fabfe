#!/usr/bin/env bash
# Start-up of a game: CPU time and peak memory of whole runs of the kinet
# program on packages built with the package builder (kpkg), headless as a
# game runs, beside an empty Lua 5.4 and Python 3 in the same rounds:
# an empty game (ends in its first instance's creation), and one that reads
# a pixel of the screen there, so the graphics device has to be made.
# Each keeps its best CPU time (user + system) and smallest peak resident
# size of several rounds (5 by default); the rounds alternate over all.
# Usage: bench/compare_startup.sh [build dir] [rounds] [kinet program]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
rounds="${2:-5}"
kinet="${3:-$build/kinet}"
kpkg="$build/tools/pkgbuild/kpkg"
. "$here/bench_tools.sh"
need_tools "$kinet" "$kpkg" lua5.4 python3 /usr/bin/time

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

game() {  # name, creation code before game_end
    printf 'header project=Start%s version=15 major=2 speed=0 order=rm_a\ncode C_Create\n%s    call.i game_end 0\n    popz.v\n    exit.i\nend\nobject obj_ctl\nevent obj_ctl create 0 C_Create\nroom rm_a width=640 height=480 speed=60\ninstance rm_a obj_ctl 0 0\n' "$1" "$2" >"$tmp/$1.kpkg"
    "$kpkg" "$tmp/$1.kpkg" -o "$tmp/$1.win" >/dev/null
}
game empty ""
game pixel "    push.d 0
    conv.d.v
    push.d 0
    conv.d.v
    call.i draw_getpixel 2
    popz.v
"

# No sound device and no desktop, as in the tests.
ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" \
    python3 "$here/startup_run.py" "$tmp" "$rounds" "$kinet"
