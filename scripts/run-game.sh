#!/usr/bin/env bash
# Sets up and builds Kinet, then runs a game: the package given as the first
# argument, else the bundled sample. Further arguments go to kinet.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_BUILD_DIR:-$root/build}
if [ $# -gt 0 ]; then
  game=$1; shift
  # a package that is not there is an error, not a reason to run another game
  if [ ! -f "$game" ]; then
    echo "run-game.sh: no game package at $game" >&2
    exit 1
  fi
else
  game=$build_dir/sample/data.win
fi
# The program and the sample package are all a game needs.
KINET_BUILD_DIR=$build_dir KINET_TARGETS="kinet sample_package" "$root/scripts/setup.sh"
if [ ! -f "$game" ]; then
  echo "run-game.sh: no game package at $game" >&2
  exit 1
fi
exec "$build_dir/kinet" -game "$game" "$@"
