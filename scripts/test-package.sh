#!/usr/bin/env bash
# Installs the built package (make package) into a fresh Debian 12 root made with debootstrap
# and tries it there: apt pulls every dependency from the archive, both programs answer
# --version, the terminal host prints a pairing code on a private virtual display and stops on
# SIGTERM, the desktop application opens its window, and the desktop entry and AppStream
# metadata pass their validators. Needs root and the package archive (apt's configured mirror,
# or TIDEWELL_MIRROR); says why and skips otherwise. Leaves a screenshot of the installed app in
# build/package-test/app.png.
set -uo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "SKIPPED: $*"
  exit 0
}
[ "$(id -u)" -eq 0 ] || skip "a Debian root for the package test needs root (chroot, mount)."
command -v debootstrap >/dev/null || skip "debootstrap is not installed (Debian package debootstrap)."

read -r version _ < <(cmake -P cmake/Release.cmake)
deb=build/package/tidewell-host_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "No $deb: run make package first."; exit 1; }

# The archive apt already uses here: the first Debian mirror in its sources that is not the
# security archive.
mirror=${TIDEWELL_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs: *//p' | tr ' ' '\n' |
    grep -v security | grep -m1 '/debian/*$' || true)
fi
if [ -z "$mirror" ]; then
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)
fi
mirror=${mirror:-http://deb.debian.org/debian}

work=$(pwd)/build/package-test
root=$work/root
mkdir -p "$work"

# Processes whose root is the test root: the ones this script started there.
inside_pids() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && echo "${proc#/proc/}"
  done
}
cleanup() {
  local pid
  for pid in $(inside_pids); do kill -KILL "$pid" 2>/dev/null; done
  mountpoint -q "$root/proc" && umount "$root/proc"
  # Never delete through a mount that is still there.
  if grep -q " $root/" /proc/mounts; then
    echo "Left $root in place: something is still mounted below it."
  else
    rm -rf "$root"
  fi
}
cleanup
trap cleanup EXIT

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then
    echo "ok: $1"
    passed=$((passed + 1))
  else
    echo "FAILED: $1"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
# A plain environment in the test root; `chroot "$root" "${plain[@]}" COMMAND &` keeps COMMAND's
# process id in $!, so that signals reach the program itself.
plain=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
in_root() { chroot "$root" "${plain[@]}" "$@"; }
# wait_for SECONDS COMMAND...: polls until COMMAND succeeds (a bound against a hang).
wait_for() {
  local tries
  for ((tries = 0; tries < $1 * 10; tries++)); do "${@:2}" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

echo "Making a Debian 12 root from $mirror…"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -20 "$work/debootstrap.log"
  check "debootstrap made a Debian 12 root" false
  finish
fi
cp /etc/resolv.conf /etc/hosts "$root/etc/"
# What this machine's apt needs to read its mirror (for example an archive snapshot whose Release
# files are past their Valid-Until) applies in the root too.
apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' >"$root/etc/apt/apt.conf.d/90host" || true
# Nothing installed there starts a system service.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"

in_root apt-get update -qq >"$work/apt.log" 2>&1
(cd "$root/tmp" && in_root sh -c "cd /tmp && apt-get install -y ./$(basename "$deb")") >>"$work/apt.log" 2>&1
installed() { test "$(in_root dpkg-query -W -f='${Status}' tidewell-host 2>/dev/null)" = "install ok installed"; }
check "apt-get install ./$(basename "$deb") pulled its dependencies from the archive" installed
installed || {
  tail -30 "$work/apt.log"
  finish
}
consistent() { [ -z "$(in_root dpkg --audit)" ] && in_root apt-get check -qq >/dev/null; }
check "nothing is left half-installed or broken" consistent
check "every library the programs link is there" \
  sh -c "! chroot '$root' ldd /usr/bin/tidewell-host /usr/bin/tidewell-device | grep -q 'not found'"
check "tidewell-host --version says $version" test "$(in_root tidewell-host --version)" = "tidewell-host $version"
check "tidewell-device --version says $version" \
  test "$(in_root tidewell-device --version)" = "tidewell-device $version"
check "the user service is installed but enabled for nobody" \
  sh -c "test -f '$root/usr/lib/systemd/user/tidewell-host.service' && ! ls '$root'/etc/systemd/user/*/tidewell-host.service >/dev/null 2>&1"

# The terminal host on a private virtual display, stopped as systemd or kill stop it.
headless_log=$work/headless.log
chroot "$root" "${plain[@]}" tidewell-host --headless --virtual-display --local-test </dev/null >"$headless_log" 2>&1 &
host=$!
check "tidewell-host --headless --virtual-display --local-test prints a pairing code" \
  wait_for 90 grep -q '^tidewell:2:' "$headless_log"
kill -TERM "$host"
wait "$host"
status=$?
check "it stops on SIGTERM with status 0 (got $status) and says so" \
  sh -c "[ $status -eq 0 ] && grep -q '^Stopped\.$' '$headless_log'"
check "its virtual display is gone with it" \
  sh -c "[ -z \"\$(ls -d '$root'/tmp/tidewell-display-* 2>/dev/null)\" ]"
grep -v '[█▀▄]' "$headless_log" | sed 's/^/  | /'

# The desktop application on an X server of the root's own (the xvfb the package recommends),
# looked at from here through the server's socket.
printf 'exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>/tmp/display-number\n' >"$root/tmp/xvfb.sh"
chroot "$root" "${plain[@]}" sh /tmp/xvfb.sh >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for 30 test -s "$root/tmp/display-number"
display=:$(cat "$root/tmp/display-number" 2>/dev/null)
app_log=$work/app.log
chroot "$root" "${plain[@]}" DISPLAY="$display" tidewell-host --local-test >"$app_log" 2>&1 &
app=$!
window_shown() { DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Tidewell Host"'; }
check "the desktop application opens its window" wait_for 60 window_shown
check "the application is still running" kill -0 "$app"
check "every QML module it needs is installed" sh -c "! grep -qiE 'module .* is not installed|failed to load component' '$app_log'"
if window_shown && command -v ffmpeg >/dev/null; then
  sleep 2  # the first frame drawn
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$display" -frames:v 1 "$work/app.png" &&
    echo "  (a screenshot of the installed app: $work/app.png)"
fi
kill -TERM "$app" "$xvfb" 2>/dev/null
wait "$app" "$xvfb" 2>/dev/null
sed 's/^/  | /' "$app_log" | head -20

# The validators, installed only now so that they cannot stand in for a missing dependency.
in_root apt-get install -y -qq --no-install-recommends desktop-file-utils appstream >>"$work/apt.log" 2>&1
check "desktop-file-validate passes the installed desktop entry" \
  test -z "$(in_root desktop-file-validate /usr/share/applications/org.tidewell.host.desktop 2>&1)"
check "appstreamcli validate passes the installed metainfo (without the network)" \
  in_root appstreamcli validate --no-net /usr/share/metainfo/org.tidewell.host.metainfo.xml
finish
