#!/usr/bin/env bash
# Runs the arm64 build under user-mode QEMU and holds it to the amd64 build of the same source:
# the core tests; the packaged binary (an aarch64 executable that starts); `replay`, `analyze`
# and `export` printing byte for byte what amd64 prints; `monitor` fed over a pseudo-terminal by
# the amd64 simulator writing the daily file the amd64 monitor writes.
# Usage: run-arm64-checks.sh ARM64_BUILD_DIR AMD64_BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/lib/args.sh"
arm_build=$(absolute_dir "${1:-build-arm64}")
amd_build=$(absolute_dir "${2:-build}")
arm=$arm_build/bin/incubator
amd=$amd_build/bin/incubator
# binfmt may be missing (a container): QEMU is called by name, with the arm64 loader's root.
qemu=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)
. "$(dirname "$0")/lib/wait.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
pass() { echo "ok: $*"; }

echo "== core and platform tests under QEMU"
(cd "$arm_build" && ctest -R '^(core|platform)_tests[.]' -j2 --no-tests=error --output-on-failure --timeout 1200) || fail "core tests"

echo "== the package's binary"
deb=$(ls "$arm_build"/incubator_*_arm64.deb)
dpkg-deb -x "$deb" "$work/root"
packaged=$work/root/usr/bin/incubator
kind=$(file -b "$packaged")
grep -q 'ELF 64-bit LSB .*ARM aarch64' <<<"$kind" && pass "${kind%%, BuildID*}" || fail "not an aarch64 executable: $kind"
version=$("${qemu[@]}" "$packaged" --version) || fail "--version"
[ "$version" = "$("$amd" --version)" ] && pass "--version: $version" || fail "--version says '$version'"

# A reading line carries the moment it was received ("16.12.26 05:06:44"): two runs differ
# there and only there.
unstamped() { sed -E 's/[0-9]{2}\.[0-9]{2}\.[0-9]{2,4}/dd.mm.yy/g; s/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g' "$@"; }

# same [--unstamped] NAME ARGS...: the packaged arm64 program and the amd64 one print the same
# bytes (the reception stamps aside with --unstamped) and end the same way.
same() {
  local filter=cat
  if [ "$1" = --unstamped ]; then
    filter=unstamped
    shift
  fi
  local name=$1
  shift
  local arm_status=0 amd_status=0
  (cd "$work" && "${qemu[@]}" "$packaged" "$@" >"arm-$name.out" 2>"arm-$name.err") || arm_status=$?
  (cd "$work" && "$amd" "$@" >"amd-$name.out" 2>"amd-$name.err") || amd_status=$?
  if [ "$arm_status" -ne "$amd_status" ]; then
    fail "$name: exit $arm_status on arm64, $amd_status on amd64: $(cat "$work/arm-$name.err")"
  elif ! cmp -s <($filter "$work/arm-$name.out") <($filter "$work/amd-$name.out"); then
    fail "$name: arm64 prints other bytes than amd64"
    diff "$work/amd-$name.out" "$work/arm-$name.out" | head -5 >&2 || true
  elif ! cmp -s "$work/arm-$name.err" "$work/amd-$name.err"; then
    fail "$name: arm64 tells other things on stderr than amd64: $(cat "$work/arm-$name.err")"
  elif [ ! -s "$work/amd-$name.out" ] && [ ! -s "$work/amd-$name.err" ]; then
    fail "$name: printed nothing"
  else
    pass "$name: exit $amd_status, $(wc -l <"$work/amd-$name.out") lines, the same bytes"
  fi
}

echo "== replay, analyze and export: arm64 against amd64"
# A capture with damaged frames, so that the frame search and the checks have work to do.
"$amd" simulate --output "$work/capture.bin" --count 400 --seed 11 --faults 0.05
same --unstamped replay replay capture.bin
same --unstamped replay-batch replay capture.bin --batch 7 --no-round
same --unstamped replay-json replay capture.bin --json --humidity-output
# A log file as the window saves it (Windows-1251, CR LF): its stamps are fixed, so from here on
# every byte must agree.
iconv -f UTF-8 -t CP1251 "$work/amd-replay.out" | sed 's/$/\r/' >"$work/readings.txt"
for kind in L H D N Z O A; do
  same "analyze-$kind" analyze readings.txt --kind "$kind"
done
same export export readings.txt
same analyze-missing analyze no-such-file.txt --kind L

echo "== monitor on a pseudo-terminal fed by the amd64 simulator"
readings=60
# monitor_run NAME PROGRAM...: a simulator on a fresh pty and a monitor on it until it has
# printed READINGS readings; then the stop signal's closing save. Leaves NAME's data directory.
monitor_run() {
  local name=$1
  shift
  local data=$work/$name-data
  mkdir -p "$data"
  "$amd" simulate --pty --interval 40 --seed 5 >"$work/$name-sim.out" &
  local sim=$!
  pids+=("$sim")
  wait_until 60 has_lines "$work/$name-sim.out" 1 || { fail "$name: the simulator printed no port"; return; }
  local port
  port=$(head -n1 "$work/$name-sim.out")
  "$@" --data-dir "$data" --decimal , monitor --port "$port" >"$work/$name-mon.out" 2>"$work/$name-mon.err" &
  local mon=$!
  pids+=("$mon")
  # Until the monitor has printed enough readings or has ended. A bound that ends a hang, not a
  # judgement of speed: QEMU on a busy machine is slow to start.
  monitor_done() { has_lines "$work/$name-mon.out" "$readings" || ! kill -0 "$mon" 2>/dev/null; }
  wait_until 300 monitor_done || true
  local seen alive=yes
  kill -0 "$mon" 2>/dev/null || alive=no
  seen=$(lines_in "$work/$name-mon.out")
  [ "$seen" -ge "$readings" ] ||
    fail "$name monitor: $seen readings of $readings printed (running: $alive): $(tail -n3 "$work/$name-mon.err" 2>/dev/null)"
  kill -TERM "$mon" 2>/dev/null || true
  local status=0
  wait "$mon" || status=$?
  kill "$sim" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "$name monitor ended with $status: $(cat "$work/$name-mon.err")"
  # Every reading printed is in the day's file, once and in order.
  local printed saved
  printed=$(iconv -f UTF-8 -t CP1251 "$work/$name-mon.out" | sed 's/^/\r\n/' | tr -d '\n' | od -An -c)
  saved=$(cat "$data"/log/*.txt | tr -d '\n' | od -An -c)
  [ "$printed" = "$saved" ] || fail "$name monitor: the daily file is not the readings printed"
}
monitor_run arm "${qemu[@]}" "$packaged"
monitor_run amd "$amd"
# The same readings from the same simulated controller: the first READINGS lines of each day's
# file agree (a monitor may take one more before the stop signal lands). The file puts CR LF
# before each reading, so its last line has no end of line: awk gives it one, or `wc -l` would
# count one reading short whenever the monitor stopped at exactly READINGS.
daily() { cat "$work/$1-data"/log/*.txt | tr -d '\r' | awk 'NF' | unstamped | head -n "$readings"; }
if [ "$(daily arm | wc -l)" -lt "$readings" ]; then
  fail "the arm64 monitor's daily file holds $(daily arm | wc -l) readings of $readings"
elif [ "$(daily arm)" != "$(daily amd)" ]; then
  fail "the arm64 monitor's daily file differs from amd64's"
  diff <(daily amd) <(daily arm) | head -5 >&2 || true
else
  pass "monitor: the same daily file, $readings readings"
fi

[ "$failed" -eq 0 ] && echo "arm64 checks: all passed"
exit "$failed"
