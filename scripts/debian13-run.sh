#!/usr/bin/env bash
# Runs a command inside the Debian 13 root of debian13-root.sh, with /proc, /sys, /dev and
# /dev/pts (the tests' pseudo-terminals) mounted for it and unmounted when it ends, however it
# ends.
#
#   scripts/debian13-run.sh ROOT COMMAND [ARG...]
#
# The command runs as root, in /, with the machine's name resolution (for apt inside).
set -euo pipefail
. "$(dirname "$0")/lib/args.sh"
args_usage "ROOT COMMAND [ARG...]"
need_args 2 "$@"
root=$1
shift
[ -e "$root/.incubator-root-complete" ] || { echo "$root: not a finished Debian 13 root" >&2; exit 1; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    $sudo umount "${mounted[i]}" 2>/dev/null || $sudo umount -l "${mounted[i]}" || true
  done
}
trap unmount_all EXIT
trap 'exit 130' INT TERM

mount_in_root() {  # mount_in_root TARGET MOUNT-ARGS...
  local target=$root$1
  shift
  $sudo mkdir -p "$target"
  $sudo mount "$@" "$target"
  mounted+=("$target")
}
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs -o ro sysfs  # Qt lists serial ports from it
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
$sudo cp -L /etc/resolv.conf "$root/etc/resolv.conf"

$sudo chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
