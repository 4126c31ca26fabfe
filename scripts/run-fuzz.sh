#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan + fuzzer) and runs each
# for a bounded time on a copy of its seed corpus. KINET_FUZZ_SECONDS sets the
# time per target (default 60).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${KINET_FUZZ_SECONDS:-60}
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DKINET_FUZZ=ON -DKINET_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for exe in "$build_dir"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  corpus=$work/$name
  mkdir -p "$corpus"
  # The whole-load target starts from the package loader's corpus and seeds too.
  sources=$name
  [ "$name" = game_load ] && sources="package_loader game_load"
  for source in $sources; do
    [ -d "$root/fuzz/corpus/$source" ] && cp -r "$root/fuzz/corpus/$source/." "$corpus/"
    [ -d "$build_dir/fuzz/seeds/$source" ] && cp -r "$build_dir/fuzz/seeds/$source/." "$corpus/"
  done
  echo "fuzzing $name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" > "$work/$name.log" 2>&1; then
    tail -60 "$work/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$work/$name.log" | tail -2 || true
  fi
done
exit $status
