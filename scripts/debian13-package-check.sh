#!/usr/bin/env bash
# The Debian 13 package of `make package-debian13` installed with apt in the Debian 13 root, and
# tried there as a user would (scripts/lib/port-pull-check.sh): --version, simulate and replay,
# a monitor whose port is pulled and comes back. The package is removed again afterwards.
#
#   scripts/debian13-package-check.sh PACKAGE.deb [ROOT]
set -euo pipefail
. "$(dirname "$0")/lib/args.sh"
args_usage "PACKAGE.deb [ROOT]"
need_args 1 "$@"
cd "$(dirname "$0")/.."
deb=$(realpath "$1")
root=${2:-/var/cache/incubator-debian13/root}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo cp "$deb" "$root/tmp/incubator.deb"
$sudo cp scripts/lib/port-pull-check.sh "$root/tmp/port-pull-check.sh"
./scripts/debian13-run.sh "$root" sh -c '
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/incubator.deb >/dev/null &&
  dpkg-query -W -f="installed: \${Package} \${Version} \${Architecture}\n" incubator &&
  su nobody -s /bin/sh -c "HOME=/tmp /tmp/port-pull-check.sh"; status=$?
  apt-get remove -y -qq incubator >/dev/null; exit $status'
