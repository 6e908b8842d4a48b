#!/usr/bin/env bash
# The scripts' shared argument handling (scripts/lib/args.sh) as each script is called wrongly:
# the usage line on stderr and status 2 (status 1 and the shell's message for a build directory
# that is not there), before the script does anything.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# expect STATUS STDERR_TEXT SCRIPT ARG...: the call ends with STATUS, says STDERR_TEXT (a fixed
# string) on stderr, prints nothing on stdout.
expect() {
  local status=$1 said=$2 script=$top/$3
  shift 3
  "$script" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || fail "$script $*: status $got, not $status"
  grep -qF -- "$said" "$work/err" || fail "$script $*: stderr lacks '$said': $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$script $*: printed $(cat "$work/out")"
}

expect 2 "usage: $top/tests/install/check_install_tree.sh CMAKE BUILD_DIR APP_ID VERSION" \
  tests/install/check_install_tree.sh cmake build io.example
expect 2 "usage: $top/tests/install/check_package.sh CPACK BUILD_DIR APP_ID VERSION" tests/install/check_package.sh
expect 2 "usage: $top/scripts/debian13-run.sh ROOT COMMAND [ARG...]" scripts/debian13-run.sh "$work/root"
expect 2 "usage: $top/scripts/debian13-project.sh ROOT test|package|package-arm64 [OUT_DIR]" scripts/debian13-project.sh "$work/root"
# An unknown word is refused before the project is cloned into the root.
expect 2 "usage: $top/scripts/debian13-project.sh ROOT test|package|package-arm64 [OUT_DIR]" \
  scripts/debian13-project.sh "$work/root" tset
[ -e "$work/root" ] && fail "debian13-project.sh touched the root on a wrong call"
expect 1 "$work/no-build" scripts/run-arm64-checks.sh "$work/no-build" "$work/no-build"
expect 1 "$work/no-build" scripts/run-windows-checks.sh "$work/no-build"

# The library itself: the usage is told exactly once, with the script's name.
cat >"$work/takes-two.sh" <<'SCRIPT'
#!/usr/bin/env bash
set -euo pipefail
. "$1/scripts/lib/args.sh"
args_usage "TOP FIRST SECOND"
need_args 3 "$@"
echo "took $2 $3"
SCRIPT
chmod +x "$work/takes-two.sh"
[ "$("$work/takes-two.sh" "$top" a b)" = "took a b" ] || fail "enough arguments were refused"
"$work/takes-two.sh" "$top" a 2>"$work/err" && fail "too few arguments were taken"
[ "$(cat "$work/err")" = "usage: $work/takes-two.sh TOP FIRST SECOND" ] || fail "usage said: $(cat "$work/err")"

[ "$failed" -eq 0 ] && echo "argument handling: all passed"
exit "$failed"
