#!/usr/bin/env bash
# Sets up and builds Kinet with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then runs the whole test suite headless, fuzz corpus replays
# included. KINET_SANITIZE=OFF with KINET_BUILD_DIR runs it on a plain build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KINET_SANITIZE=${KINET_SANITIZE:-ON}
export KINET_BUILD_DIR=${KINET_BUILD_DIR:-$root/build-asan}
"$root/scripts/setup.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
ctest --test-dir "$KINET_BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
