#!/usr/bin/env bash
# Builds the fuzz targets with clang into their own build directory and runs each for a bounded
# time, starting from the seed corpus in fuzz/corpus/<target> (the corpus grown by a run stays
# in the build directory). Fails on any crash, failed check or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DINCUBATOR_FUZZ=ON -DINCUBATOR_BUILD_GUI=OFF -DINCUBATOR_TESTS=OFF \
    -DINCUBATOR_BENCHMARKS=OFF ${CMAKE_FLAGS:-}
fi
targets=(receive ini log_open analysis cp1251)
cmake --build "$build" --target "${targets[@]/#/fuzz_}"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
summary=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus" "$build/crashes/$t"
  log="$build/fuzz_$t.log"
  echo "fuzz_$t: ${seconds} s"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$t/" \
       "$corpus" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    summary+=("fuzz_$t: ${runs:-?} executions, no crash")
  else
    failed=$((failed + 1))
    summary+=("fuzz_$t: FAILED (see $log, input in $build/crashes/$t/)")
    tail -n 40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
[ "$failed" -eq 0 ]
