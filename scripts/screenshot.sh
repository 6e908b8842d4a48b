#!/usr/bin/env bash
# Starts the demo under a virtual screen, lets it receive for a while and takes a picture.
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
seconds=${SECONDS_RUNNING:-8}
data=$(mktemp -d)
runtime=$(mktemp -d); chmod 700 "$runtime"
trap 'rm -rf "$data" "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1000x760x24" bash -c "
  '$build/bin/incubator' --demo --data-dir '$data' &
  pid=\$!
  sleep $seconds
  import -window root '$out'
  kill \$pid; wait \$pid || true
"
echo "saved $out"
