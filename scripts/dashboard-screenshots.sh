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
monitor="" sim=""
trap 'kill $monitor $sim 2>/dev/null || true; rm -rf "$data"' EXIT
# T1's band ends below the simulated set point: its alarm latches at the first reading.
printf '[Alarm]\r\nT1_HI=370\r\nT1_LOW=300\r\n' > "$data/incubator.ini"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
. "$(dirname "$0")/lib/wait.sh"
"$build/bin/incubator" simulate --pty --interval 100 > "$data/sim.out" &
sim=$!
wait_until 60 has_lines "$data/sim.out" 1 || { echo "the simulator printed no port" >&2; exit 1; }
"$build/bin/incubator" --decimal , --data-dir "$data" --http "127.0.0.1:$port" monitor --port "$(head -1 "$data/sim.out")" \
  > "$data/monitor.out" 2> "$data/monitor.err" &
monitor=$!
# The page's chart shows a history: the readings of SECONDS_RUNNING seconds at the simulator's
# pace, however long a busy machine takes to receive them.
readings=$((seconds * 10))
monitor_has_history() { has_lines "$data/monitor.out" "$readings" || ! kill -0 "$monitor" 2>/dev/null; }
wait_until $((seconds * 10)) monitor_has_history || true
kill -0 "$monitor" 2>/dev/null || { echo "the monitor ended: $(cat "$data/monitor.err")" >&2; exit 1; }
has_lines "$data/monitor.out" "$readings" ||
  { echo "the monitor received $(lines_in "$data/monitor.out") readings of $readings" >&2; exit 1; }
here=$(dirname "$0")
python3 "$here/dashboard_shot.py" "http://127.0.0.1:$port/" 390 844 "$outdir/dashboard-phone.png" 5
python3 "$here/dashboard_shot.py" "http://127.0.0.1:$port/" 1280 800 "$outdir/dashboard-wide.png" 5
echo "saved $outdir/dashboard-phone.png $outdir/dashboard-wide.png"
