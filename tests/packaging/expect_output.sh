#!/usr/bin/env bash
# Usage: expect_output.sh EXPECTED COMMAND...: the command exits 0 and prints exactly EXPECTED.
set -uo pipefail
expected=$1
shift
output=$("$@" 2>&1)
status=$?
[ "$status" -eq 0 ] || { echo "FAILED: $* exited $status: $output"; exit 1; }
[ "$output" = "$expected" ] || { echo "FAILED: $* printed '$output', not '$expected'"; exit 1; }
