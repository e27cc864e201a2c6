#!/usr/bin/env bash
# Runs every fuzz program built under build/fuzz for SECONDS each (default 60), FUZZ_JOBS of them
# at a time (default 2), one process each. Corpora grow in build/fuzz/corpus/NAME, starting from
# the seeds next to the target's sources; a crash leaves its input in build/fuzz/artifacts/NAME
# and fails the run. Logs: build/fuzz/logs/NAME.log. Arguments after SECONDS go to every
# program (e.g. -max_len=65536).
set -uo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
extra=("$@")
jobs="${FUZZ_JOBS:-2}"
build=build/fuzz
if [ ! -d "$build/fuzz" ]; then
  echo "No fuzz build: run 'make fuzz' (or cmake --preset fuzz && cmake --build --preset fuzz --target fuzzers)." >&2
  exit 1
fi
mapfile -t programs < <(find "$build/fuzz" -type f -perm -u+x -name 'fuzz_*' ! -path '*/CMakeFiles/*' | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "No fuzz programs under $build/fuzz." >&2
  exit 1
fi
mkdir -p "$build/logs"

run_one() {
  local program="$1" name source corpus artifacts
  name="$(basename "$program")"
  source="$(cat "$(dirname "$program")/$name.source" 2>/dev/null || true)"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$artifacts/" "${extra[@]}" "$corpus")
  [ -n "$source" ] && [ -f "$source/$name.dict" ] && args=(-dict="$source/$name.dict" "${args[@]}")
  [ -n "$source" ] && [ -d "$source/seeds/$name" ] && args+=("$source/seeds/$name")
  "$program" "${args[@]}" >"$build/logs/$name.log" 2>&1
}

failed=0
declare -A pids=()
for program in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzzing $(basename "$program") for ${seconds}s"
  run_one "$program" &
  pids[$!]="$program"
done
for pid in "${!pids[@]}"; do
  name="$(basename "${pids[$pid]}")"
  if wait "$pid"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$name.log" | grep -o '[0-9]*$')"
    echo "ok      $name: ${runs:-?} inputs, corpus $(ls "$build/corpus/$name" | wc -l) files"
  else
    echo "FAILED  $name: see $build/logs/$name.log and $build/artifacts/$name/"
    failed=1
  fi
done
exit $failed
