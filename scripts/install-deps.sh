#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo and the package need, when any is
# missing; with package names as arguments, those instead (install-fuzz-deps.sh, and the
# Makefile's TEST_ONLY_PACKAGES: chromium, prometheus).
# Quick when everything is there: it only asks dpkg.
set -euo pipefail

packages=(
  # the build (rsvg-convert renders the icon sizes; gzip compresses the manual page)
  cmake g++ ninja-build pkg-config make gzip librsvg2-bin
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev
  # the tests and the benchmarks; a window manager and a pointer for the desktop tests (the
  # readout's stacking among other windows, the window's fit on a scaled screen, dialog places)
  googletest libgtest-dev libbenchmark-dev openbox xdotool x11-utils
  # the crash campaign (scripts/kill-campaign.py), which the suite runs
  python3
  # what the window needs to look right: glyphs, Qt's own texts in Russian
  fonts-dejavu-core qt6-translations-l10n
  # the install and package checks, `make package` (dpkg-shlibdeps, file)
  desktop-file-utils appstream man-db dpkg-dev file
  # `make screenshot`
  xvfb xauth imagemagick
  # publishing to an MQTT broker, and the real broker (certificates by openssl) for its tests
  libmosquitto-dev mosquitto mosquitto-clients openssl
  # the MQTT client's own look at a broker's certificate when a try fails
  libssl-dev
  # the dashboard's HTTP server, and gzip for its answers
  libmicrohttpd-dev zlib1g-dev
  # the zones a test of the readings' UTC offset sets (Europe/Berlin across its clock changes)
  tzdata
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
