#!/usr/bin/env bash
# Runs a command inside a private test desktop: every scripts/services/*.sh is started in order,
# exports what its clients need and registers how to stop it. A service that cannot start says
# why and leaves its TIDEWELL_TEST_* variable unset, so the tests that need it skip with a reason.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

export TIDEWELL_TEST_ROOT="$(mktemp -d /tmp/tidewell-test.XXXXXX)"
export XDG_RUNTIME_DIR="$TIDEWELL_TEST_ROOT/run" XDG_DATA_HOME="$TIDEWELL_TEST_ROOT/data"
export XDG_CONFIG_HOME="$TIDEWELL_TEST_ROOT/config" XDG_CACHE_HOME="$TIDEWELL_TEST_ROOT/cache"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

stops=()
on_stop() { stops+=("$1"); }
stop_all() {
  local i
  for ((i = ${#stops[@]} - 1; i >= 0; i--)); do eval "${stops[i]}" >/dev/null 2>&1 || true; done
  rm -rf "$TIDEWELL_TEST_ROOT"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local limit=$(( $1 * 10 )) tries; shift
  for ((tries = 0; tries < limit; tries++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

for service in "$here"/services/*.sh; do
  # shellcheck source=/dev/null
  source "$service"
done

"$@"
