#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR under /usr, then the installed tree is checked as a
# user's machine would use it: program, desktop entry, icons, metainfo, manual page, user unit.
# Usage: check_install_tree.sh CMAKE BUILD_DIR APP_ID VERSION
set -uo pipefail
here=$(dirname "$0")
. "$here/../../scripts/lib/args.sh"
args_usage "CMAKE BUILD_DIR APP_ID VERSION"
need_args 4 "$@"
cmake=$1 build=$2 id=$3 version=$4
. "$here/install_checks.sh"

dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
if ! DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$dest.log" 2>&1; then
  cat "$dest.log" >&2; rm -f "$dest.log"
  fail "cmake --install failed"
  finish
fi
rm -f "$dest.log"

check_tree "$dest/usr" "$id" "$version" /usr/bin
check_unit_with_systemd "$dest"

# Nothing lands outside the prefix, nothing of the build (tests, benchmarks) is installed.
outside=$(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside /usr: $outside"
extra=$(find "$dest/usr/bin" -type f ! -name incubator)
[ -z "$extra" ] || fail "more than the program in bin: $extra"

# Another prefix: the unit names the program where that prefix puts it.
if DESTDIR=$dest/other "$cmake" --install "$build" --prefix /opt/incubator >/dev/null 2>&1; then
  grep -qxF "ExecStart=/opt/incubator/bin/incubator monitor" \
    "$dest/other/opt/incubator/lib/systemd/user/incubator-monitor.service" \
    || fail "the unit under /opt/incubator does not start /opt/incubator/bin/incubator"
else
  fail "cmake --install --prefix /opt/incubator failed"
fi
finish
