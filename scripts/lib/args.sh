# The scripts' arguments, read one way: each script names its usage once; a call with too few
# arguments, or a word the script does not take, prints that usage on stderr and ends with
# status 2, as the program's own usage errors do. Sourced by the install checks and by the
# runners for other machines (arm64, Windows, Debian 13).

# args_usage USAGE: what the script takes, as its usage line shows it after the script's name.
args_usage() {
  ARGS_USAGE=$1
}

# usage_error: the usage line on stderr, then exit status 2.
usage_error() {
  echo "usage: $0 $ARGS_USAGE" >&2
  exit 2
}

# need_args LEAST "$@": at least LEAST arguments, or usage_error.
need_args() {
  local least=$1
  shift
  [ $# -ge "$least" ] || usage_error
}

# absolute_dir DIR: the absolute path of the existing directory DIR; status 1 and the shell's
# message when there is none (a build directory named relative to where make runs).
absolute_dir() {
  (cd "$1" && pwd)
}
