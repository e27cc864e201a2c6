#!/usr/bin/env bash
# Installs the build into a private folder and compares what lands there with what the package
# must carry, file for file: nothing missing, nothing unexpected.
# Usage: install_tree_test.sh BUILD_DIR PREFIX SYSCONFDIR
set -uo pipefail
build=$1 prefix=$2 sysconfdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! DESTDIR="$work/root" cmake --install "$build" >"$work/log" 2>&1; then
  cat "$work/log"
  echo "FAILED: cmake --install"
  exit 1
fi
expected=(
  "$prefix/bin/tidewell-host"
  "$prefix/bin/tidewell-device"
  "$prefix/bin/tidewell-host-ctl"
  "$prefix/share/applications/org.tidewell.host.desktop"
  "$prefix/share/metainfo/org.tidewell.host.metainfo.xml"
  "$prefix/share/icons/hicolor/scalable/apps/org.tidewell.host.svg"
  "$prefix/share/polkit-1/actions/org.tidewell.host.policy"
  "$sysconfdir/pam.d/tidewell-host"
  "$prefix/lib/systemd/user/tidewell-host.service"
  "$prefix/share/doc/tidewell-host/examples/host.conf"
  "$prefix/share/man/man1/tidewell-host.1"
  "$prefix/share/man/man1/tidewell-device.1"
  "$prefix/share/man/man1/tidewell-host-ctl.1"
  "$prefix/share/bash-completion/completions/tidewell-host"
  "$prefix/share/bash-completion/completions/tidewell-device"
  "$prefix/share/bash-completion/completions/tidewell-host-ctl"
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("$prefix/share/icons/hicolor/${size}x${size}/apps/org.tidewell.host.png")
done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
(cd "$work/root" && find . -type f -o -type l | sed 's|^\.||' | sort) >"$work/installed"
if ! diff -u "$work/expected" "$work/installed"; then
  echo "FAILED: the installed files differ from the package's list (- missing, + unexpected)"
  exit 1
fi
for program in tidewell-host tidewell-device tidewell-host-ctl; do
  [ -x "$work/root$prefix/bin/$program" ] || { echo "FAILED: $program is not executable"; exit 1; }
done
echo "${#expected[@]} passed, 0 failed"
