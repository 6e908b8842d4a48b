#!/usr/bin/env bash
# A Debian 13 (trixie) amd64 system made by debootstrap, to build and test the program with
# trixie's compilers, Qt and libraries on a Debian 12 machine. Made once and kept: a second run
# only prints where it is.
#
#   scripts/debian13-root.sh [ROOT]      ROOT: /var/cache/incubator-debian13/root by default
#   scripts/debian13-root.sh --print-mirror   only the Debian mirror the roots are made from
#
# The packages come from the Debian mirror apt already uses here (DEBIAN_MIRROR overrides it).
# Prints the root's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${1:-${DEBIAN13_ROOT:-/var/cache/incubator-debian13/root}}
suite=trixie

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo for debootstrap" >&2; exit 1; }
  sudo="sudo"
fi

# The first Debian archive named in apt's sources: deb822 files ("URIs:") or one-line ones.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' "$f"
  done
}

if [ "${1:-}" = --print-mirror ]; then
  mirror=${DEBIAN_MIRROR:-$(apt_mirror | head -n 1)}
  [ -n "$mirror" ] || { echo "no Debian mirror in apt's sources; set DEBIAN_MIRROR" >&2; exit 1; }
  echo "$mirror"
  exit 0
fi

if [ -e "$root/.incubator-root-complete" ]; then
  echo "$root"
  exit 0
fi

mirror=${DEBIAN_MIRROR:-$(apt_mirror | head -n 1)}
[ -n "$mirror" ] || { echo "no Debian mirror in apt's sources; set DEBIAN_MIRROR" >&2; exit 1; }

command -v debootstrap >/dev/null || ./scripts/install-deps.sh debootstrap

# A half-made root (an interrupted run) is made again from the start.
$sudo rm -rf "$root"
$sudo mkdir -p "$(dirname "$root")"
echo "debootstrap $suite amd64 from $mirror into $root"
# make: the README's commands; the rest (compilers, Qt, …) install-deps.sh installs inside.
$sudo debootstrap --arch=amd64 --variant=minbase --include=make,ca-certificates \
  "$suite" "$root" "$mirror"
# apt inside takes its packages from the same mirror, with trixie's updates.
$sudo tee "$root/etc/apt/sources.list" >/dev/null <<END
deb $mirror $suite main
deb $mirror $suite-updates main
END
$sudo touch "$root/.incubator-root-complete"
echo "$root"
