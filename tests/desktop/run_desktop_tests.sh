#!/usr/bin/env bash
# Runs the desktop tests on a virtual screen of 1600 x 1000 with a window manager (openbox):
# stacking and placing are the window manager's, so only a real one shows them.
# Usage: run_desktop_tests.sh DESKTOP_TESTS_BINARY [gtest arguments]
set -euo pipefail
binary=$1
shift
for tool in xvfb-run openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -u
  ready=$(mktemp -u)
  openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
  wm=$!
  # openbox runs its start-up command once it manages windows.
  for _ in $(seq 400); do
    [ -e "$ready" ] && break
    sleep 0.05
  done
  rm -f "$ready"
  "$0" "$@"
  status=$?
  kill $wm
  exit $status
' "$binary" "$@"
