#!/usr/bin/env bash
# Runs the arm64 build under user-mode QEMU and holds it to the amd64 build of the same source:
# the core tests; the packaged binary (an aarch64 executable that starts); `replay`, `analyze`
# and `export` printing byte for byte what amd64 prints; `monitor` fed over a pseudo-terminal by
# the amd64 simulator writing the daily file the amd64 monitor writes.
# Usage: run-arm64-checks.sh ARM64_BUILD_DIR AMD64_BUILD_DIR
set -euo pipefail
arm_build=$(cd "${1:-build-arm64}" && pwd)
amd_build=$(cd "${2:-build}" && pwd)
arm=$arm_build/bin/incubator
amd=$amd_build/bin/incubator
# binfmt may be missing (a container): QEMU is called by name, with the arm64 loader's root.
qemu=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)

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
(cd "$arm_build" && ctest -R '^(core|platform)_tests$' --output-on-failure --timeout 1200) || fail "core tests"

echo "== the package's binary"
deb=$(ls "$arm_build"/incubator_*_arm64.deb)
dpkg-deb -x "$deb" "$work/root"
packaged=$work/root/usr/bin/incubator
file -b "$packaged" | grep -q 'ELF 64-bit LSB .*ARM aarch64' || fail "not an aarch64 executable: $(file -b "$packaged")"
version=$("${qemu[@]}" "$packaged" --version) || fail "--version"
[ "$version" = "$("$amd" --version)" ] && pass "--version: $version" || fail "--version says '$version'"

# same NAME ARGS...: the packaged arm64 program and the amd64 one print the same bytes and
# end the same way.
same() {
  local name=$1
  shift
  local arm_status=0 amd_status=0
  (cd "$work" && "${qemu[@]}" "$packaged" "$@" >"arm-$name.out" 2>"arm-$name.err") || arm_status=$?
  (cd "$work" && "$amd" "$@" >"amd-$name.out" 2>"amd-$name.err") || amd_status=$?
  if [ "$arm_status" -ne "$amd_status" ]; then
    fail "$name: exit $arm_status on arm64, $amd_status on amd64: $(cat "$work/arm-$name.err")"
  elif ! cmp -s "$work/arm-$name.out" "$work/amd-$name.out"; then
    fail "$name: arm64 prints other bytes than amd64"
    diff "$work/amd-$name.out" "$work/arm-$name.out" | head -5 >&2 || true
  elif [ ! -s "$work/amd-$name.out" ]; then
    fail "$name: printed nothing"
  else
    pass "$name: $(wc -l <"$work/amd-$name.out") lines, the same bytes"
  fi
}

echo "== replay, analyze and export: arm64 against amd64"
# A capture with damaged frames, so that the frame search and the checks have work to do.
"$amd" simulate --output "$work/capture.bin" --count 400 --seed 11 --faults 0.05
same replay replay capture.bin
same replay-batch replay capture.bin --batch 7 --no-round
same replay-json replay capture.bin --json --humidity-output
# A log file as the window saves it: Windows-1251, CR LF.
iconv -f UTF-8 -t CP1251 "$work/amd-replay.out" | sed 's/$/\r/' >"$work/readings.txt"
for kind in L H D N Z O A; do
  same "analyze-$kind" analyze readings.txt --kind "$kind"
done
same export export readings.txt
same analyze-missing analyze no-such-file.txt --kind L

echo "== monitor on a pseudo-terminal fed by the amd64 simulator"
frames=60
# monitor_run NAME PROGRAM...: a simulator on a fresh pty, a monitor on it until every frame is
# in; then the stop signal's closing save. Leaves NAME's data directory with its daily file.
monitor_run() {
  local name=$1
  shift
  local data=$work/$name-data
  mkdir -p "$data"
  "$amd" simulate --pty --count "$frames" --interval 40 --seed 5 >"$work/$name-sim.out" &
  local sim=$!
  pids+=("$sim")
  local port=""
  for _ in $(seq 200); do
    port=$(head -n1 "$work/$name-sim.out" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { fail "$name: the simulator printed no port"; return; }
  "$@" --data-dir "$data" --decimal , monitor --port "$port" >"$work/$name-mon.out" 2>"$work/$name-mon.err" &
  local mon=$!
  pids+=("$mon")
  # Every frame sent (the simulator ends once all are delivered), then every reading printed.
  for _ in $(seq 1200); do
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.1
  done
  for _ in $(seq 600); do
    [ "$(wc -l <"$work/$name-mon.out")" -ge "$frames" ] && break
    sleep 0.1
  done
  kill -TERM "$mon"
  local status=0
  wait "$mon" || status=$?
  [ "$status" -eq 0 ] || fail "$name monitor ended with $status: $(cat "$work/$name-mon.err")"
  [ "$(wc -l <"$work/$name-mon.out")" -eq "$frames" ] \
    || fail "$name monitor printed $(wc -l <"$work/$name-mon.out") readings of $frames"
}
monitor_run arm "${qemu[@]}" "$packaged"
monitor_run amd "$amd"
# The reading lines carry the time each frame came in: the two runs differ there only.
daily() { cat "$work/$1-data"/log/*.txt | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/hh:mm:ss/g; s/[0-9]{2}\.[0-9]{2}\.[0-9]{4}/dd.mm.yyyy/g'; }
if [ "$(daily arm | wc -l)" -lt "$frames" ]; then
  fail "the arm64 monitor's daily file holds $(daily arm | wc -l) lines"
elif [ "$(daily arm)" != "$(daily amd)" ]; then
  fail "the arm64 monitor's daily file differs from amd64's"
  diff <(daily amd) <(daily arm) | head -5 >&2 || true
else
  pass "monitor: the same daily file, $(daily arm | wc -l) lines"
fi

[ "$failed" -eq 0 ] && echo "arm64 checks: all passed"
exit "$failed"
