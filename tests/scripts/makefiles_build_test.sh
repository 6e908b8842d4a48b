#!/usr/bin/env bash
# The build does not depend on Ninja: configured with CMake's default generator (Unix
# Makefiles), the Qt-free half builds its layer checks, whose stamps go into folders Make does
# not make by itself. Cheap: no Qt to find, no compiler run.
# Usage: makefiles_build_test.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v make >/dev/null || { echo "FAIL: no make" >&2; exit 1; }
if ! "$cmake" -S "$source" -B "$work/build" -G "Unix Makefiles" -DINCUBATOR_BUILD_GUI=OFF \
     -DINCUBATOR_TESTS=OFF -DINCUBATOR_BENCHMARKS=OFF >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "FAIL: configuring with Unix Makefiles" >&2
  exit 1
fi
layers=(core simulator cli)
targets=()
for layer in "${layers[@]}"; do targets+=("incubator_${layer}_layer_includes"); done
if ! "$cmake" --build "$work/build" --target "${targets[@]}" >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "FAIL: the layer checks with Unix Makefiles" >&2
  exit 1
fi
for layer in "${layers[@]}"; do
  [ -f "$work/build/layer_includes/$layer.checked" ] || { echo "FAIL: $layer was not checked" >&2; exit 1; }
done
echo "Unix Makefiles: the layer checks built"
