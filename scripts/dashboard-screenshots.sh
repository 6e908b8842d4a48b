#!/usr/bin/env bash
# Pictures of the dashboard as a phone (390 x 844) and a laptop (1280 x 800) show it: a
# simulated controller on a pseudo-terminal, `incubator monitor --http` reading it for a while,
# then headless Chromium loading the page. An alarm band the simulated T1 leaves makes the alarm
# visible too.
set -euo pipefail
build=${1:-build}
outdir=${2:-docs}
seconds=${SECONDS_RUNNING:-40}
data=$(mktemp -d)
trap 'kill $monitor $sim 2>/dev/null || true; rm -rf "$data"' EXIT
# T1's band ends below the simulated set point: its alarm latches at the first reading.
printf '[Alarm]\r\nT1_HI=370\r\nT1_LOW=300\r\n' > "$data/incubator.ini"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$build/bin/incubator" simulate --pty --interval 100 > "$data/sim.out" &
sim=$!
for _ in $(seq 50); do [ -s "$data/sim.out" ] && break; sleep 0.1; done
"$build/bin/incubator" --decimal , --data-dir "$data" --http "127.0.0.1:$port" monitor --port "$(head -1 "$data/sim.out")" \
  > /dev/null 2> "$data/monitor.err" &
monitor=$!
sleep "$seconds"
here=$(dirname "$0")
python3 "$here/dashboard_shot.py" "http://127.0.0.1:$port/" 390 844 "$outdir/dashboard-phone.png" 5
python3 "$here/dashboard_shot.py" "http://127.0.0.1:$port/" 1280 800 "$outdir/dashboard-wide.png" 5
echo "saved $outdir/dashboard-phone.png $outdir/dashboard-wide.png"
