#!/usr/bin/env bash
# Sets up and builds Kinet, then runs the whole test suite headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "$@"
