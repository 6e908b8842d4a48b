#!/usr/bin/env bash
# The Debian 13 arm64 package (today's Raspberry Pi OS) installed with apt into an arm64 trixie
# root, run there under user-mode QEMU: `incubator --version`, and a capture of the simulator
# replayed.
# The root is made once by debootstrap and kept; each check removes the package again.
#
#   scripts/debian13-arm64-check.sh PACKAGE.deb [ROOT]
#       ROOT: /var/cache/incubator-debian13/arm64-root by default
#
# Needs root (debootstrap, chroot) and the kernel's binfmt_misc, where QEMU is registered for
# aarch64 executables if it is not already (a container without binfmt_misc cannot run this).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb [ROOT]" >&2; exit 2; }
deb=$(realpath "$1")
root=${2:-/var/cache/incubator-debian13/arm64-root}
[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (debootstrap, chroot)" >&2; exit 1; }

command -v qemu-aarch64-static >/dev/null || ./scripts/install-deps.sh qemu-user-static
command -v debootstrap >/dev/null || ./scripts/install-deps.sh debootstrap

# aarch64 executables run through QEMU, opened now ("F") so that it works inside the root too.
binfmt=/proc/sys/fs/binfmt_misc
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  printf '%s' ':qemu-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-aarch64-static:F' \
    >"$binfmt/register"
fi

if [ ! -e "$root/.incubator-root-complete" ]; then
  mirror=${DEBIAN_MIRROR:-$(./scripts/debian13-root.sh --print-mirror)}
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  echo "debootstrap trixie arm64 from $mirror into $root (under QEMU: takes a while)"
  debootstrap --arch=arm64 --variant=minbase trixie "$root" "$mirror"
  printf 'deb %s trixie main\ndeb %s trixie-updates main\n' "$mirror" "$mirror" >"$root/etc/apt/sources.list"
  touch "$root/.incubator-root-complete"
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true; done
  rm -f "$root/tmp/incubator.deb"
}
trap cleanup EXIT
for m in proc dev dev/pts; do
  mkdir -p "$root/$m"
  case $m in
    proc) mount -t proc proc "$root/proc" ;;
    *) mount --bind "/$m" "$root/$m" ;;
  esac
  mounted+=("$root/$m")
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

echo "== arm64: $(in_root uname -m), $(in_root cat /etc/debian_version)"
cp "$deb" "$root/tmp/incubator.deb"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/incubator.deb >/dev/null
echo "== installed: $(in_root dpkg-query -W -f='${Package} ${Version} ${Architecture}' incubator)"
version=$(in_root incubator --version)
echo "== incubator --version: $version"
lines=$(in_root sh -c 'incubator simulate --output /tmp/capture.bin --count 5 --seed 7 &&
  incubator replay /tmp/capture.bin | wc -l && rm -f /tmp/capture.bin')
echo "== simulate, then replay: $lines reading lines"
[ "$lines" -eq 5 ] || { echo "FAIL: simulate | replay gave $lines lines, not 5" >&2; exit 1; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq incubator >/dev/null
echo "ok: the arm64 package installs and runs on Debian 13"
