#!/usr/bin/env bash
# Runs the whole suite the way CI does: Qt without a screen, a private runtime directory.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
cd "$build"
ctest --output-on-failure --timeout 300 -j2
