#!/usr/bin/env bash
# The scripts' waiting helpers (scripts/lib/wait.sh) against a background writer that starts
# late, as a loaded machine starts it: the output file does not exist when the waiting begins.
set -uo pipefail
. "$(dirname "$0")/../../scripts/lib/wait.sh"
work=$(mktemp -d)
trap 'kill $writer 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

[ "$(lines_in "$work/none.out")" -eq 0 ] || fail "a file not made yet does not count as 0 lines"
# The writer's output file is made only when it starts, a moment after the waiting began.
(sleep 0.5; exec seq 20 >"$work/late.out") &
writer=$!
wait_until 60 has_lines "$work/late.out" 20 2>"$work/wait.err" || fail "20 lines never seen"
[ -s "$work/wait.err" ] && fail "waiting said: $(cat "$work/wait.err")"
[ "$(lines_in "$work/late.out")" -eq 20 ] || fail "$(lines_in "$work/late.out") lines, not 20"
started=$SECONDS
wait_until 1 false && fail "a condition that never holds was taken as met"
[ $((SECONDS - started)) -le 3 ] || fail "the bound of 1 s took $((SECONDS - started)) s"
[ "$failed" -eq 0 ] && echo "waiting helpers: all passed"
exit "$failed"
