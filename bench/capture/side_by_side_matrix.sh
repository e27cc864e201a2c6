#!/usr/bin/env bash
# The side-by-side matrix: our capture and encoder against ffmpeg -f x11grab + libx264 (same
# size, bit rate, preset and zero-latency tuning, ffmpeg's own threads and scaler) on private
# Xvfb servers, per content and processor count, three runs each, and the table made of them.
#
#   bench/capture/side_by_side_matrix.sh [capture_bench] [filter] [runs]
#
# capture_bench: the program (default build/release/bench/capture/capture_bench); filter: a
# --benchmark_filter over Matrix/content:C/cpus:N/quality:Q/psnr:P (default: all of Matrix);
# runs: repetitions (default 3). Contents: 0 still, 1 sideways scroll, 2 scrolling document,
# 3 still page with a 480x270 video, 4 full-screen video. cpus 2: both pipelines on the last two
# processors this script may use; 0: no limit. quality 1: 1920x1080 screen to 1600x900;
# 2: 2560x1440 unscaled.
#
# Per cell the table gives the median of the runs and, in brackets, their range: CPU ms per
# frame of each, the ratio of the two per frame and per second of wall time, frames per second,
# our capture-to-frame latency p50/p95 (ms), PSNR-Y/SSIM-Y of each encoder's output against its
# own input, and bit rates. The raw JSON stays next to the table (matrix-<time>.json).
# CPU numbers depend on what else runs: the script prints the load average before and after.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/bench/capture/capture_bench}
filter=${2:-Matrix}
runs=${3:-3}
out=${MATRIX_OUT:-build/release/matrix-$(date -u +%Y%m%dT%H%M%S).json}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
"$program" --benchmark_filter="$filter" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=false \
  --benchmark_format=json >"$out"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
python3 - "$out" <<'PY'
import json, re, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration" or b.get("error_occurred"):
        continue
    runs.setdefault(b["run_name"], []).append(b)
contents = {0: "still", 1: "sideways scroll", 2: "document scroll", 3: "page + small video", 4: "full-screen video"}
def cell(rows, key, digits=1):
    values = [r.get(key, 0.0) for r in rows]
    if not values:
        return "-"
    m = statistics.median(values)
    return f"{m:.{digits}f} [{min(values):.{digits}f}-{max(values):.{digits}f}]"
print("| content | size | cpus | ours ms/frame | ffmpeg ms/frame | ratio/frame | ratio/s | ours fps | ffmpeg fps "
      "| p50/p95 ms | PSNR-Y ours/ffmpeg | SSIM-Y ours/ffmpeg | kbit/s ours/ffmpeg |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
for name, rows in runs.items():
    args = dict(re.findall(r"(\w+):(\d+)", name))
    size = "2560x1440" if args.get("quality") == "2" else "1600x900"
    cpus = args.get("cpus", "0")
    print(f"| {contents.get(int(args.get('content', -1)), '?')} | {size} | {'all' if cpus == '0' else cpus} "
          f"| {cell(rows, 'ours_cpu_ms_per_frame')} | {cell(rows, 'ffmpeg_cpu_ms_per_frame')} "
          f"| {cell(rows, 'cpu_per_frame_ratio', 2)} | {cell(rows, 'cpu_ratio', 3)} "
          f"| {cell(rows, 'ours_fps', 0)} | {cell(rows, 'ffmpeg_fps', 0)} "
          f"| {cell(rows, 'latency_p50_ms')} / {cell(rows, 'latency_p95_ms')} "
          f"| {cell(rows, 'ours_psnr_y')} / {cell(rows, 'ffmpeg_psnr_y')} "
          f"| {cell(rows, 'ours_ssim_y', 3)} / {cell(rows, 'ffmpeg_ssim_y', 3)} "
          f"| {cell(rows, 'ours_kbit_per_s', 0)} / {cell(rows, 'ffmpeg_kbit_per_s', 0)} |")
PY
