#!/usr/bin/env bash
# Runs the Windows build's core tests under wine, in a wine prefix made afresh under the build
# directory (nothing of the user's own wine is read or changed), with no display.
# Usage: run-windows-checks.sh WINDOWS_BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/lib/args.sh"
build=$(absolute_dir "${1:-build-windows}")
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
rm -rf "$WINEPREFIX"
# The wine server of this prefix alone outlives a run by a few seconds: end it on the way out.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# The prefix is made once here, so that no test's time limit pays for it.
"$(dirname "$0")/wine-run.sh" cmd.exe /c exit >/dev/null 2>&1 || true
cd "$build"
ctest -R '^(core|platform)_tests[.]' -j2 --no-tests=error --output-on-failure --timeout 1200
