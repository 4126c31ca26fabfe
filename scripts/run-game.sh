#!/usr/bin/env bash
# Sets up and builds Kinet, then runs a game: the package given as the first
# argument, else the bundled sample. Further arguments go to kinet.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
if [ $# -gt 0 ]; then
  game=$1; shift
else
  game=$build_dir/sample/data.win
fi
if [ -f "$game" ]; then
  exec "$build_dir/kinet" -game "$game" "$@"
fi
exec "$build_dir/kinet" "$@"
