#!/usr/bin/env bash
# Sets up and builds Kinet with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then runs the whole test suite headless, fuzz corpus replays
# included. KINET_SANITIZE=OFF with KINET_BUILD_DIR runs it on a plain build.
# A failed entry is run once more; the first run's failures are printed last
# either way, so a rare failure is never lost in a long log.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KINET_SANITIZE=${KINET_SANITIZE:-ON}
export KINET_BUILD_DIR=${KINET_BUILD_DIR:-$root/build-asan}
"$root/scripts/setup.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# What the games under test cache (shader translations) stays in the build
# folder, not in the user's own cache.
export XDG_CACHE_HOME="$KINET_BUILD_DIR/test-cache"
jobs="$(nproc)"
if ctest --test-dir "$KINET_BUILD_DIR" --output-on-failure -j"$jobs" "$@"; then
    exit 0
fi
log="$KINET_BUILD_DIR/Testing/Temporary/LastTest.log"
digest=$(grep -a -B3 -A25 -E '^\S.*: Failure$|^\[  FAILED  \]|ERROR: AddressSanitizer|runtime error:' "$log" | head -c 12000 || true)
echo "== first run failed; running the failed entries once more =="
status=0
ctest --test-dir "$KINET_BUILD_DIR" --output-on-failure -j"$jobs" --rerun-failed "$@" || status=$?
echo "== failures of the first run =="
echo "$digest"
if [ "$status" -eq 0 ]; then
    echo "== the failed entries passed when run again: the failures above are intermittent =="
fi
exit "$status"
