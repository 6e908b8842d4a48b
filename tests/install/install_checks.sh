# Checks shared by the install-tree and package tests. Each prints what is wrong on stderr and
# sets `failed`; the caller ends with `finish`.
failed=0

fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# A PNG's width and height from its header (big-endian words at bytes 16 and 20).
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# check_tree ROOT APP_ID VERSION UNIT_DIR: ROOT is the installed prefix (such as DESTDIR/usr),
# UNIT_DIR where the unit's ExecStart must find the program once installed.
check_tree() {
  local root=$1 id=$2 version=$3 bindir=$4
  local exe=$root/bin/incubator
  [ -x "$exe" ] || fail "no executable $exe"
  local shown
  shown=$("$exe" --version 2>&1) || fail "--version failed: $shown"
  [ "$shown" = "incubator $version" ] || fail "--version says '$shown', not 'incubator $version'"

  local desktop=$root/share/applications/$id.desktop
  if [ -f "$desktop" ]; then
    local said
    said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $said"
    [ -z "$said" ] || fail "desktop-file-validate is not clean: $said"
    for line in "Name=Инкубатор" "Exec=incubator %f" "MimeType=text/plain;" "Icon=$id" "Terminal=false" "StartupWMClass=incubator"; do
      grep -qxF "$line" "$desktop" || fail "$desktop has no line $line"
    done
  else
    fail "no desktop entry $desktop"
  fi

  [ -f "$root/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
  for size in 16 22 24 32 48 64 128 256; do
    local png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ -f "$png" ]; then
      [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    else
      fail "no icon $png"
    fi
  done

  local metainfo=$root/share/metainfo/$id.metainfo.xml
  if [ -f "$metainfo" ]; then
    local said status=0
    said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || status=$?
    # What the validator may say of this file, and why; everything else is a fault:
    # - an id under "local" is unregistrable on purpose; it cannot tell it for reverse DNS;
    # - AppStream before 1.0 (Debian 12) does not know the <developer> tag of 1.0 (Debian 13),
    #   whose validator deprecates the older <developer_name>;
    # - the project has no web page to name: without one configured (INCUBATOR_HOMEPAGE) the
    #   metainfo names none, and AppStream 1.0 warns of it (which fails its validation).
    local at="${id//./\\.}:"
    local tolerated=("^I: ${at}3: cid-maybe-not-rdns ${id//./\\.}\$" "^I: ${at}[0-9]+: unknown-tag developer\$")
    grep -q '<url type="homepage">' "$metainfo" || tolerated+=("^W: ${at}~: url-homepage-missing\$")
    local noted
    noted=$(grep -E '^[EWI]: ' <<<"$said" | grep -vE -f <(printf '%s\n' "${tolerated[@]}") || true)
    [ -z "$noted" ] || fail "appstreamcli validate is not clean: $said"
    grep -qE '^[EWI]: ' <<<"$said" || [ "$status" -eq 0 ] || fail "appstreamcli validate failed: $said"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo's release is not $version"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
      || fail "metainfo does not launch $id.desktop"
  else
    fail "no metainfo $metainfo"
  fi

  check_manual "$root/share/man/man1/incubator.1.gz" "$exe"

  local examples=$root/share/doc/incubator/examples
  for example in incubator-alerts.yml prometheus-incubators.yml; do
    [ -f "$examples/$example" ] || fail "no Prometheus example $examples/$example"
  done
  if command -v promtool >/dev/null && [ -f "$examples/incubator-alerts.yml" ]; then
    local said
    said=$(promtool check rules "$examples/incubator-alerts.yml" 2>&1) || fail "promtool check rules: $said"
  fi

  local unit=$root/lib/systemd/user/incubator-monitor.service
  if [ -f "$unit" ]; then
    grep -qxF "ExecStart=$bindir/incubator monitor" "$unit" \
      || fail "unit does not start $bindir/incubator monitor: $(grep ExecStart "$unit")"
  else
    fail "no user unit $unit"
  fi
  local template=$root/lib/systemd/user/incubator-monitor@.service
  # Both units restart a monitor that fails or hangs: it tells readiness and pings a watchdog.
  local each line
  for each in "$unit" "$template"; do
    [ -f "$each" ] || continue
    for line in "Restart=on-failure" "KillSignal=SIGTERM" "StandardError=journal" "WantedBy=default.target" \
      "Type=notify" "NotifyAccess=main"; do
      grep -qxF "$line" "$each" || fail "$(basename "$each") has no line $line"
    done
    grep -qE '^WatchdogSec=[1-9][0-9]*$' "$each" || fail "$(basename "$each") has no WatchdogSec="
  done
  if [ -f "$template" ]; then
    grep -qxF "ExecStart=$bindir/incubator --data-dir %h/.local/share/incubator/%i monitor" "$template" \
      || fail "template unit does not start a monitor per data directory: $(grep ExecStart "$template")"
  else
    fail "no template unit $template"
  fi
}

# The manual page renders without a warning and names every command and option of --help.
check_manual() {
  local page=$1 exe=$2
  [ -f "$page" ] || { fail "no manual page $page"; return; }
  local text warnings
  warnings=$(mktemp)
  text=$(MANWIDTH=200 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$warnings" | col -b) \
    || fail "man -l failed"
  [ -s "$warnings" ] && fail "man -l warns: $(cat "$warnings")"
  rm -f "$warnings"
  grep -q "^EXIT STATUS" <<<"$text" || fail "manual page has no EXIT STATUS"
  grep -q "^FILES" <<<"$text" || fail "manual page has no FILES"
  local word
  for word in $("$exe" --help | grep -o -- '--[a-z-]*' | sort -u) replay analyze export monitor simulate; do
    grep -qF -- "$word" <<<"$text" || fail "manual page does not name $word"
  done
}

# systemd's own check of the user unit, where systemd-analyze can run here. ROOT is the tree
# that holds usr/: the unit is checked as a copy that starts the program there, and its manual
# page reference is looked up there.
check_unit_with_systemd() {
  local root=$1
  command -v systemd-analyze >/dev/null || { echo "systemd-analyze not found: unit not verified"; return; }
  local work said
  work=$(mktemp -d)
  chmod 700 "$work"
  mkdir "$work/units" "$work/runtime"
  chmod 700 "$work/runtime"
  # The template is checked as one of its instances, the way systemctl starts it.
  sed "s#^ExecStart=/usr/#ExecStart=$root/usr/#" "$root/usr/lib/systemd/user/incubator-monitor.service" \
    >"$work/units/incubator-monitor.service"
  sed "s#^ExecStart=/usr/#ExecStart=$root/usr/#" "$root/usr/lib/systemd/user/incubator-monitor@.service" \
    >"$work/units/incubator-monitor@hall1.service"
  local unit
  for unit in incubator-monitor.service incubator-monitor@hall1.service; do
    said=$(XDG_RUNTIME_DIR=$work/runtime MANPATH=$root/usr/share/man \
           systemd-analyze --user verify "$work/units/$unit" 2>&1) \
      || fail "systemd-analyze verify $unit: $said"
    [ -z "$said" ] || fail "systemd-analyze verify $unit is not clean: $said"
  done
  rm -rf "$work"
}

finish() {
  if [ "$failed" -ne 0 ]; then
    echo "install check failed" >&2
    exit 1
  fi
  echo "install check passed"
}
