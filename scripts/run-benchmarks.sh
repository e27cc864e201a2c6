#!/usr/bin/env bash
# Runs every benchmark program built under build/release/bench, one after the other, and stops
# with a failure when one of them fails. Extra arguments go to every program
# (e.g. --benchmark_filter=Decode).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/release/bench
if [ ! -d "$dir" ]; then
  echo "No benchmarks built: run 'make build' first." >&2
  exit 1
fi
mapfile -t programs < <(find "$dir" -type f -perm -u+x ! -path '*/CMakeFiles/*' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No benchmark programs under $dir." >&2
  exit 1
fi
for program in "${programs[@]}"; do
  echo "== $program"
  "$program" "$@"
done
