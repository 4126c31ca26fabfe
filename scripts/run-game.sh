#!/usr/bin/env bash
# Sets up and builds Kinet, then runs a game: the package given as the first
# argument, else the bundled sample. Further arguments go to kinet; when the
# first argument is an option (it starts with "-"), all of them go to kinet
# with the sample.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_BUILD_DIR:-$root/build}
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  game=$1; shift
  # a package that is not there is an error, not a reason to run another game
  if [ ! -f "$game" ]; then
    echo "run-game.sh: no game package at $game" >&2
    exit 1
  fi
else
  game=$build_dir/sample/data.win
fi
# A game in a window needs a display: say so before building for minutes.
# -headless needs none, nor does a video driver chosen through SDL (the
# off-screen one, for example); without WAYLAND_DISPLAY a Wayland session's
# default socket is still a display.
headless=false
for arg in "$@"; do
  if [ "$arg" = -headless ]; then headless=true; fi
done
wayland_socket=${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/wayland-0}
if ! $headless && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ] &&
   { [ -z "$wayland_socket" ] || [ ! -S "$wayland_socket" ]; }; then
  echo "run-game.sh: no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are not set):" \
       "run it in a desktop session, or add -headless to run the game without a window" >&2
  exit 1
fi
# The program and the sample package are all a game needs.
KINET_BUILD_DIR=$build_dir KINET_TARGETS="kinet sample_package" "$root/scripts/setup.sh"
if [ ! -f "$game" ]; then
  echo "run-game.sh: no game package at $game" >&2
  exit 1
fi
exec "$build_dir/kinet" -game "$game" "$@"
