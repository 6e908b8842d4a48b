#!/usr/bin/env bash
# Starts the demo under a virtual screen, lets it receive for a while and takes a picture of
# the main window. The data directory starts with a view that shows every curve: a window of
# 50 readings, the band 20 ... 60, the output curve on; the window sits in the screen's corner.
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
seconds=${SECONDS_RUNNING:-25}
data=$(mktemp -d)
runtime=$(mktemp -d); chmod 700 "$runtime"
trap 'rm -rf "$data" "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
mkdir -p "$(dirname "$out")"
printf '[Form]\r\nTop=0\r\nLeft=0\r\nWidth=584\r\nHeight=703\r\nChBoxGrafNagrev=1\r\n[ScrollBar]\r\nXScale=0\r\nPosY=90\r\nGainY=60\r\n' \
  > "$data/incubator.ini"
shot=$data/screen.png
xvfb-run -a -s "-screen 0 800x760x24" bash -c "
  '$build/bin/incubator' --demo --decimal , --data-dir '$data' &
  pid=\$!
  sleep $seconds
  import -window root '$shot'
  kill \$pid; wait \$pid || true
"
convert "$shot" -crop 584x703+0+0 +repage "$out"
echo "saved $out"
