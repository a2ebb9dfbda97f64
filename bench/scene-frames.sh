#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The scene evaluation against the file mode's frame: a 1,000-node animated scene
# (scene-bench-model: chains of ten, three tracks of five keys each, 1,000 instances of four
# boxes) drawn by 3ds-viewer --spin under a private Xvfb with llvmpipe (mean frame time,
# frame_stamp), and every node evaluated at one frame (bench_scene's BM_EvaluateScene).
# Target: evaluation under 5 % of the frame. Medians over the runs.
#
#   bench/scene-frames.sh [build-dir] [runs]   (defaults: build/release, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-5}
cmake --build "$build" -j 4 --target 3ds-viewer frame_stamp scene-bench-model bench_scene >/dev/null
build=$(cd "$build" && pwd)
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/scene-bench-model" "$work/scene.3ds" 1000
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864

frame_ms() {
  timeout 120 env LD_PRELOAD="$build/bench/libframe_stamp.so" V3DS_FRAMES_SKIP=5 V3DS_FRAMES_COUNT=40 \
    "$build/viewer/3ds-viewer" --quiet --spin "$work/scene.3ds" >/dev/null 2>"$work/err" || true
  sed -n 's/^v3ds-frames frames=[0-9]* mean_ms=\([0-9.]*\) .*/\1/p' "$work/err"
}

eval_us() {
  "$build/bench/bench_scene" --benchmark_filter=BM_EvaluateScene --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_EvaluateScene/ { print $4 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/frames"; : >"$work/evals"
for i in $(seq "$runs"); do
  f=$(frame_ms); e=$(eval_us)
  [ -n "$f" ] && [ -n "$e" ] || { echo "no figures in run $i" >&2; cat "$work/err" >&2; exit 1; }
  echo "$f" >>"$work/frames"; echo "$e" >>"$work/evals"
  printf 'run %d: frame %.2f ms, evaluation of 1000 nodes %.0f us\n' "$i" "$f" "$e"
done
f=$(median <"$work/frames") e=$(median <"$work/evals")
awk -v f="$f" -v e="$e" -v runs="$runs" 'BEGIN {
  share = e / 1000 / f
  printf "medians over %d runs (llvmpipe, 800x600): frame of the 1,000-node scene %.2f ms, evaluation %.0f us: %.1f %% of the frame (target < 5 %%) %s\n", runs, f, e, 100 * share, share < 0.05 ? "PASS" : "MISS"
}'
