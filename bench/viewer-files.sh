#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The viewer's file mode on big models, under a private Xvfb with Mesa's llvmpipe:
#   frames    mean frame time of a 1,048,352-triangle model (million.3ds) in 3ds-viewer
#             --spin, against bare-frames drawing the same buffers with the same state,
#             and against the same frames in immediate mode (renderModel)
#   start-up  exec of 3ds-viewer to its first swapped frame of a 50 MB file
#             (fifty-mb.3ds), against the import alone plus the flattening and upload
#             as bare-frames measures them
# Runs are interleaved and each figure is the median over the runs. Targets: viewer frame
# <= 1.25 x bare; immediate >= 10 x viewer; start-up <= 1.5 x (import + upload).
#
#   bench/viewer-files.sh [build-dir] [runs]   (defaults: build/release, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-5}
targets=(3ds-viewer bare-frames frame_stamp swap_stamp viewer-bench-models)
if [ ! -x "$build/viewer/3ds-viewer" ] || [ ! -x "$build/bench/bare-frames" ] ||
  [ ! -f "$build/bench/libframe_stamp.so" ] || [ ! -f "$build/bench/libswap_stamp.so" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null
  cmake --build "$build" -j 6 --target "${targets[@]}" >/dev/null
fi
build=$(cd "$build" && pwd)
viewer=$build/viewer/3ds-viewer
bare=$build/bench/bare-frames
frame_shim=$build/bench/libframe_stamp.so
swap_shim=$build/bench/libswap_stamp.so
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/viewer-bench-models" "$work" >/dev/null
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# The viewer keeps up to 64 MB of freed heap (mallopt in file_mode.cpp), so that Mesa's
# per-draw buffers are not faulted in anew each frame; the floors get the same setting.
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864

# Runs a command with a 120 s watchdog; its standard error goes to $work/err.
guarded() {
  "$@" >/dev/null 2>"$work/err" &
  local pid=$!
  ( for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done; kill "$pid" ) >/dev/null 2>&1 &
  local watchdog=$!
  wait "$pid" || true
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
}

# Mean frame time in ms of one run, from the frame_stamp line.
frames() {
  guarded env LD_PRELOAD="$frame_shim" V3DS_FRAMES_SKIP=5 V3DS_FRAMES_COUNT="${V3DS_FRAMES_COUNT:-20}" "$@"
  local ms
  ms=$(sed -n 's/^v3ds-frames frames=[0-9]* mean_ms=\([0-9.]*\) .*/\1/p' "$work/err")
  [ -n "$ms" ] || { echo "no frames timed: $*" >&2; cat "$work/err" >&2; exit 1; }
  echo "$ms"
}

# "first_swap_ms window_ms" of one start.
first_swap() {
  guarded env LD_PRELOAD="$swap_shim" V3DS_T0="$EPOCHREALTIME" "$viewer" --quiet "$work/fifty-mb.3ds"
  local ms
  ms=$(sed -n 's/^v3ds-startup .* window_ms=\([0-9.]*\) .* first_swap_ms=\([0-9.]*\)$/\2 \1/p' "$work/err")
  [ -n "$ms" ] || { echo "no first swap" >&2; cat "$work/err" >&2; exit 1; }
  echo "$ms"
}

load_floor() {
  guarded "$bare" load "$work/fifty-mb.3ds"
  local line
  line=$(sed -n 's/^v3ds-load import_ms=\([0-9.]*\) upload_ms=\([0-9.]*\)$/\1 \2/p' "$work/err")
  [ -n "$line" ] || { echo "no load figures" >&2; cat "$work/err" >&2; exit 1; }
  echo "$line"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "models: million.3ds $(stat -c %s "$work/million.3ds") bytes, fifty-mb.3ds $(stat -c %s "$work/fifty-mb.3ds") bytes"
frames "$viewer" --quiet --spin "$work/million.3ds" >/dev/null  # warm-up: page cache, shader cache
: >"$work/viewer" ; : >"$work/bare" ; : >"$work/immediate"; : >"$work/swap"; : >"$work/import"; : >"$work/upload"
: >"$work/window"; : >"$work/big"
for i in $(seq "$runs"); do
  v=$(frames "$viewer" --quiet --spin "$work/million.3ds")
  b=$(frames "$bare" buffers "$work/million.3ds")
  m=$(frames "$bare" immediate "$work/million.3ds")
  read -r s w <<<"$(first_swap)"
  read -r imp up <<<"$(load_floor)"
  g=$(V3DS_FRAMES_COUNT=10 frames "$viewer" --quiet --spin "$work/fifty-mb.3ds")
  echo "$v" >>"$work/viewer"; echo "$b" >>"$work/bare"; echo "$m" >>"$work/immediate"
  echo "$s" >>"$work/swap"; echo "$imp" >>"$work/import"; echo "$up" >>"$work/upload"
  echo "$w" >>"$work/window"; echo "$g" >>"$work/big"
  printf 'run %d: frame viewer %.1f ms, bare %.1f ms, immediate %.1f ms; first frame %.0f ms (window %.0f ms), import %.0f ms + upload %.0f ms, 50 MB frame %.0f ms\n' \
    "$i" "$v" "$b" "$m" "$s" "$w" "$imp" "$up" "$g"
done

v=$(median <"$work/viewer") b=$(median <"$work/bare") m=$(median <"$work/immediate")
s=$(median <"$work/swap") imp=$(median <"$work/import") up=$(median <"$work/upload")
w=$(median <"$work/window") g=$(median <"$work/big")
awk -v v="$v" -v b="$b" -v m="$m" -v s="$s" -v imp="$imp" -v up="$up" -v w="$w" -v g="$g" -v runs="$runs" '
  function mark(ok) { return ok ? "PASS" : "MISS" }
  BEGIN {
    printf "medians over %d runs (llvmpipe, 800x600 window):\n", runs
    printf "  frame, 1,048,352 triangles: viewer %.1f ms, bare %.1f ms: viewer/bare %.2f (target <= 1.25) %s\n", v, b, v / b, mark(v / b <= 1.25)
    printf "  frame, immediate mode %.1f ms: immediate/viewer %.2f (target >= 10) %s\n", m, m / v, mark(m / v >= 10)
    printf "  start-up to first frame, 50 MB: %.0f ms; import %.0f ms + upload %.0f ms = %.0f ms: ratio %.2f (target <= 1.5) %s\n", s, imp, up, imp + up, s / (imp + up), mark(s / (imp + up) <= 1.5)
    printf "    of which: window and GL context %.0f ms; one frame of the 50 MB model (2,489,836 triangles) %.0f ms\n", w, g
  }'
