# Waiting in the scripts for what a background program brings about, never for a fixed time:
# on a busy machine everything starts late. Sourced by the scripts that start programs in the
# background.

# lines_in FILE: its number of lines; 0 while it does not exist yet. A background command's
# output file is made by that command's own shell when it starts, which may be after the
# caller first looks at it.
lines_in() {
  if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi
}

# has_lines FILE COUNT: FILE holds at least COUNT lines.
has_lines() {
  [ "$(lines_in "$1")" -ge "$2" ]
}

# wait_until SECONDS COMMAND [ARG...]: runs COMMAND every 0.1 s until it succeeds (status 0), or
# until SECONDS have passed (status 1). The bound ends a hang; it is no judgement of speed.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}
