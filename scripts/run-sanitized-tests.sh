#!/usr/bin/env bash
# Builds the whole program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into a build directory of their own and runs the suite there. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
here=$(pwd)
# The tests are run once at build time too (to list them), so the options hold for the build.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0
if [ ! -f "$build/build.ninja" ]; then
  # -O1 and line tables only: the sanitizers' own advice, and half the compile time of -O2 -g
  # (reports still name every frame's file and line).
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINCUBATOR_SANITIZE=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DINCUBATOR_BENCHMARKS=OFF ${CMAKE_FLAGS:-}
fi
cmake --build "$build"
./scripts/run-tests.sh "$build"
