#!/usr/bin/env bash
# Installs what a cross build needs, when anything is missing: `arm64` (the arm64 package and
# its checks under QEMU) or `windows` (the Qt-free half built with mingw-w64, run under wine).
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  arm64)
    # Debian's multiarch: the arm64 libraries install beside the machine's own.
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      sudo=""
      [ "$(id -u)" -ne 0 ] && sudo="sudo"
      $sudo dpkg --add-architecture arm64
    fi
    ./scripts/install-deps.sh crossbuild-essential-arm64 qemu-user-static \
      qt6-base-dev:arm64 qt6-serialport-dev:arm64 qt6-multimedia-dev:arm64 \
      libmosquitto-dev:arm64 libssl-dev:arm64 libmicrohttpd-dev:arm64 zlib1g-dev:arm64 libgtest-dev:arm64
    ;;
  windows)
    ./scripts/install-deps.sh cmake ninja-build make g++-mingw-w64-x86-64-posix googletest wine wine64
    ;;
  *)
    echo "usage: $0 arm64|windows" >&2
    exit 2
    ;;
esac
