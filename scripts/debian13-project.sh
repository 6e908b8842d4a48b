#!/usr/bin/env bash
# The README's commands on Debian 13 (trixie), in the root of debian13-root.sh: the project's
# committed state is cloned into the root afresh and `make test` or `make package` runs there,
# installing what it needs with trixie's apt as on a fresh machine.
#
#   scripts/debian13-project.sh ROOT test
#   scripts/debian13-project.sh ROOT package OUT_DIR         the amd64 package lands in OUT_DIR
#   scripts/debian13-project.sh ROOT package-arm64 OUT_DIR   the arm64 one (Raspberry Pi OS)
#
# The compiler's cache (ccache) lives in the root and is kept between runs: the clone is new each
# time, the objects of an unchanged file are not built again.
set -euo pipefail
. "$(dirname "$0")/lib/args.sh"
args_usage "ROOT test|package|package-arm64 [OUT_DIR]"
need_args 2 "$@"
cd "$(dirname "$0")/.."
root=$1 what=$2 out=${3:-build-debian13}
# A word it does not take is told before anything in the root is touched.
case $what in test | package | package-arm64) ;; *) usage_error ;; esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# The clone belongs to root inside; the tree here, which may be another user's, is only read.
$sudo rm -rf "$root/src/incubator"
$sudo mkdir -p "$root/src"
$sudo git -c safe.directory='*' clone --quiet --no-hardlinks "$PWD" "$root/src/incubator"

./scripts/debian13-run.sh "$root" sh -c \
  'command -v ccache >/dev/null || { apt-get update -qq && apt-get install -y -qq ccache >/dev/null; }'
in_root() {
  ./scripts/debian13-run.sh "$root" env CCACHE_DIR=/var/cache/incubator-ccache \
    CMAKE_FLAGS=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}

case $what in
  test)
    in_root make -C /src/incubator test
    ;;
  package)
    in_root make -C /src/incubator package
    mkdir -p "$out"
    cp "$root"/src/incubator/build/incubator_*_amd64.deb "$out"/
    ls "$out"/incubator_*_amd64.deb
    ;;
  package-arm64)
    in_root make -C /src/incubator package-arm64
    mkdir -p "$out"
    cp "$root"/src/incubator/build-arm64/incubator_*_arm64.deb "$out"/
    ls "$out"/incubator_*_arm64.deb
    ;;
esac
