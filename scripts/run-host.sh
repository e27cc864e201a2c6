#!/usr/bin/env bash
# Starts the host from the release build: the desktop application when a display is present,
# otherwise the terminal host on a private virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/src
if [ -x "$bin/app/tidewell-host" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
  exec "$bin/app/tidewell-host"
fi
if [ -x "$bin/headless/tidewell-host" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    exec "$bin/headless/tidewell-host" --headless --virtual-display "$@"
  fi
  exec "$bin/headless/tidewell-host" --headless "$@"
fi
echo "The host program is not built yet; only the libraries and tests exist so far."
echo "Run 'make test' to exercise what is built."
