#!/usr/bin/env bash
# Runs a Windows program under wine the same way on every machine: a wine prefix of its own
# (WINEPREFIX, or one beside the program), no wine chatter, no display, no Mono or Gecko prompt.
set -euo pipefail
program=$1
shift
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$program")" && pwd)/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine || command -v wine64)
exec "$wine" "$program" "$@"
