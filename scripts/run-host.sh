#!/usr/bin/env bash
# Starts the host from the release build: the desktop application when a display is present,
# otherwise the terminal host on a private virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/src

# The paired devices and the host key belong in the Secret Service. Where none answers (a bare
# server without a desktop session), the terminal host is pointed at the private file store
# instead, and says where it is.
secrets_args=()
secret_service_answers() {
  command -v dbus-send >/dev/null || return 1
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "/run/user/$(id -u)/bus" ] || return 1
  timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.secrets \
    /org/freedesktop/secrets org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
}

if [ -x "$bin/app/tidewell-host" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
  exec "$bin/app/tidewell-host"
fi
if [ -x "$bin/headless/tidewell-host" ]; then
  if ! printf '%s\n' "$@" | grep -q -- '^--secrets' && ! secret_service_answers; then
    store="${XDG_DATA_HOME:-$HOME/.local/share}/tidewell-host/secrets"
    echo "No Secret Service answers here; keeping the host key and paired devices in $store (owner only)."
    secrets_args=(--secrets "$store")
  fi
  if [ -z "${DISPLAY:-}" ]; then
    exec "$bin/headless/tidewell-host" --headless --virtual-display "${secrets_args[@]}" "$@"
  fi
  exec "$bin/headless/tidewell-host" --headless "${secrets_args[@]}" "$@"
fi
echo "The host program is not built; run 'make run' or 'make build' first."
exit 1
