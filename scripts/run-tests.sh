#!/usr/bin/env bash
# Sets up and builds Kinet with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), then runs the whole test suite headless, fuzz corpus replays
# included. KINET_SANITIZE=OFF with KINET_BUILD_DIR runs it on a plain build.
# A failed entry is run once more. Every run ends with the entries that
# were run again and how each did the second time ("none" when the first
# run passed), after the first run's failures, so an intermittent failure
# is seen even when the rerun passes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export KINET_SANITIZE=${KINET_SANITIZE:-ON}
export KINET_BUILD_DIR=${KINET_BUILD_DIR:-$root/build-asan}
"$root/scripts/setup.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# The tests' helper scripts run on Debian's Python, which has the modules the
# set-up installed; a version manager's shim earlier on PATH takes a second or
# more to start on a busy machine, past what some stand-ins are given.
if [ -x /usr/bin/python3 ]; then
    mkdir -p "$KINET_BUILD_DIR/test-bin"
    ln -sf /usr/bin/python3 "$KINET_BUILD_DIR/test-bin/python3"
    export PATH="$KINET_BUILD_DIR/test-bin:$PATH"
fi
# What the games under test cache (shader translations) stays in the build
# folder, not in the user's own cache.
export XDG_CACHE_HOME="$KINET_BUILD_DIR/test-cache"
# One entry more than there are cores: many entries spend part of their time
# waiting on a game's frames, a socket or a timer, and leave their core to
# the extra one meanwhile.
jobs=$(( $(nproc) + 1 ))
temporary="$KINET_BUILD_DIR/Testing/Temporary"
failed_list="$temporary/LastTestsFailed.log"
# ctest leaves an earlier run's list in place when nothing fails.
rm -f "$failed_list"
if ctest --test-dir "$KINET_BUILD_DIR" --output-on-failure -j"$jobs" "$@"; then
    echo "== entries run again: none =="
    exit 0
fi
if [ ! -s "$failed_list" ]; then
    echo "== ctest failed before any entry did: nothing to run again =="
    exit 1
fi
first_failed=$(cut -d: -f2- "$failed_list")
digest=$(grep -a -B3 -A25 -E '^\S.*: Failure$|^\[  FAILED  \]|ERROR: AddressSanitizer|runtime error:' "$temporary/LastTest.log" 2>/dev/null | head -c 12000 || true)
echo "== first run failed; running the failed entries once more =="
status=0
ctest --test-dir "$KINET_BUILD_DIR" --output-on-failure -j"$jobs" --rerun-failed "$@" || status=$?
# A rerun with failures writes the list anew; one without leaves it as it was.
failed_again=""
[ "$status" -ne 0 ] && failed_again=$(cut -d: -f2- "$failed_list")
echo "== failures of the first run =="
echo "$digest"
echo "== entries run again =="
while read -r entry; do
    if grep -qxF -- "$entry" <<< "$failed_again"; then
        echo "$entry: failed again"
    else
        echo "$entry: passed when run again"
    fi
done <<< "$first_failed"
exit "$status"
