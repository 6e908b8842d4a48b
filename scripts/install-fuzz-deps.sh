#!/usr/bin/env bash
# The fuzz targets need clang and its libFuzzer runtime (Debian's clang 14), on top of what
# install-deps.sh installs. Quick when they are there: it only asks dpkg.
set -euo pipefail
exec "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
