#!/usr/bin/env bash
# Builds the Debian package as `make package` does (into a temporary directory) and checks its
# control fields and its files.
# Usage: check_package.sh CPACK BUILD_DIR APP_ID VERSION
set -uo pipefail
here=$(dirname "$0")
. "$here/../../scripts/lib/args.sh"
args_usage "CPACK BUILD_DIR APP_ID VERSION"
need_args 4 "$@"
cpack=$1 build=$2 id=$3 version=$4
. "$here/install_checks.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && "$cpack" -G DEB -B "$out") >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  fail "cpack failed"
  finish
fi
debs=("$out"/incubator_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "no single incubator_*.deb in $(ls "$out")"; finish; }
deb=${debs[0]}
[ "$(basename "$deb")" = "incubator_${version}_$(dpkg --print-architecture).deb" ] \
  || fail "package file is named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = incubator ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
depended=$(sed 's/, */\n/g' <<<"$depends" | awk '{print $1}')
# From the program's links (shlibdeps) and the run-time packages no link names. A library that
# Debian 13 rebuilt for a 64-bit time_t carries "t64" after its name there (libqt6core6t64).
for pkg in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6serialport6 libqt6multimedia6 \
           qt6-translations-l10n fonts-dejavu-core; do
  grep -qxE "${pkg//+/\\+}(t64)?" <<<"$depended" || fail "Depends lacks $pkg (or ${pkg}t64): $depends"
done

# The dashboard's HTTP server library: libmicrohttpd12 on Debian 12, libmicrohttpd12t64 on 13.
grep -qE '^libmicrohttpd12' <<<"$depended" || fail "Depends lacks libmicrohttpd: $depends"

# The package's files are the installed tree under /usr, and nothing else.
dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x failed"
check_tree "$out/root/usr" "$id" "$version" /usr/bin
check_unit_with_systemd "$out/root"
others=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$others" ] || fail "files outside /usr: $others"
file "$out/root/usr/bin/incubator" | grep -q "stripped" && ! file "$out/root/usr/bin/incubator" | grep -q "not stripped" \
  || fail "the packaged program is not stripped"
finish
