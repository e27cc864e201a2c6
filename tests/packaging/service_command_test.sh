#!/usr/bin/env bash
# Runs the user service's own ExecStart line (the program swapped for the one just built, %E for
# a private configuration folder) and checks that the choices in its host.conf take effect:
# one that asks for loopback test mode on a private virtual display gets a pairing code and
# stops cleanly on SIGTERM as systemd stops it; a wrong option stops it with status 2, which
# the unit does not restart.
# Usage: service_command_test.sh UNIT INSTALLED_BINDIR BUILT_BINDIR
set -uo pipefail
unit=$1 installed=$2 built=$3
work=$(mktemp -d)
host=
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else echo "FAILED: $1"; failed=$((failed + 1)); fi
}

exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
[ -n "$exec_line" ] || { echo "FAILED: no ExecStart in $unit"; exit 1; }
command_line=${exec_line//%E/$work/config}
command_line=${command_line//$installed\//$built/}
read -r -a command <<<"$command_line"
mkdir -p "$work/config/tidewell-host"
conf=$work/config/tidewell-host/host.conf

# Waits up to SECONDS for PATTERN in FILE (a bound against a hang, not a timing).
wait_for_line() {
  local tries
  for ((tries = 0; tries < $2 * 10; tries++)); do
    grep -q "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

printf '# loopback only, on a private display\nlocal-test\nvirtual-display\nallow-files\n' >"$conf"
env -u DISPLAY "${command[@]}" </dev/null >"$work/out" 2>&1 &
host=$!
check "the service's command prints a pairing code" wait_for_line "$work/out" 60 '^tidewell:2:'
check "the file's local-test reached the host" grep -q 'Sharing is on (loopback test mode)' "$work/out"
check "the file's virtual-display reached the host" grep -q 'Started a private virtual display' "$work/out"
kill -TERM "$host"
wait "$host"
status=$?
host=
check "SIGTERM stops it with status 0 (got $status)" [ "$status" -eq 0 ]
check "it says it stopped" grep -q '^Stopped\.$' "$work/out"

printf 'allow-input\nallow-everything\n' >"$conf"
env -u DISPLAY timeout 60 "${command[@]}" </dev/null >"$work/wrong" 2>&1
status=$?
check "a wrong option ends it with status 2 (got $status)" [ "$status" -eq 2 ]
check "the file and line are named" grep -qF "$conf, line 2: Unknown option: --allow-everything" "$work/wrong"
grep -q '^RestartPreventExitStatus=2$' "$unit"
check "the unit does not restart after status 2" [ $? -eq 0 ]

[ "$failed" -eq 0 ] || cat "$work/out" "$work/wrong" | grep -v '[█▀▄]'
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
