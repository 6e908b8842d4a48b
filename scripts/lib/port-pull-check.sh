#!/bin/sh
# Run where the package is installed (debian13-package-check.sh runs it in the Debian 13 root):
# `incubator --version`; a simulated capture through `replay`; the monitor on a pseudo-terminal
# behind a fixed name, the simulator killed (the port pulled), then a new simulator behind the
# same name: the port is told lost, the monitor stays idle, and reopens it.
set -e
incubator --version
incubator simulate --output /tmp/cap.bin --count 5 --seed 7
echo "replay lines: $(incubator replay /tmp/cap.bin | wc -l)"
rm -rf /tmp/pp && mkdir -p /tmp/pp/data
# The simulator's pseudo-terminal behind the fixed name /tmp/pp/port, as udev names an adapter.
start_sim() {
  incubator simulate --pty --interval 300 >/tmp/pp/sim.out 2>&1 &
  SIM=$!
  for i in $(seq 100); do [ -s /tmp/pp/sim.out ] && break; sleep 0.1; done
  ln -sfn "$(head -1 /tmp/pp/sim.out)" /tmp/pp/port
}
start_sim
incubator --data-dir /tmp/pp/data monitor --port /tmp/pp/port > /tmp/pp/mon.out 2> /tmp/pp/mon.err & MON=$!
for i in $(seq 200); do [ "$(wc -l < /tmp/pp/mon.out)" -ge 3 ] && break; sleep 0.1; done
echo "readings before the pull: $(wc -l < /tmp/pp/mon.out)"
kill $SIM
for i in $(seq 200); do grep -q "потерян" /tmp/pp/mon.err && break; sleep 0.1; done
grep "потерян" /tmp/pp/mon.err | head -1 || { echo "FAIL: the pulled port was not told" >&2; exit 1; }
t0=$(awk '{print $14+$15}' /proc/$MON/stat); sleep 3; t1=$(awk '{print $14+$15}' /proc/$MON/stat)
echo "monitor CPU ticks in 3 s with the port gone: $((t1 - t0))"
[ $((t1 - t0)) -le 30 ] || { echo "FAIL: the monitor spins while the port is gone" >&2; exit 1; }
n=$(wc -l < /tmp/pp/mon.out)
start_sim
for i in $(seq 300); do [ "$(wc -l < /tmp/pp/mon.out)" -gt "$n" ] && break; sleep 0.1; done
grep "снова открыт" /tmp/pp/mon.err | tail -1 || { echo "FAIL: the port was not reopened" >&2; exit 1; }
echo "readings after the new simulator: $(($(wc -l </tmp/pp/mon.out) - n))"
kill $SIM; kill -TERM $MON; wait $MON || true
