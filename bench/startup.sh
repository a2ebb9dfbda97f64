#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time of the viewer: from the exec of 3ds-viewer to its first swapped frame, with
# the generated sample models, under a private Xvfb. The swap_stamp shim (preloaded) takes
# the time at the first glXSwapBuffers and ends the process there.
#
#   bench/startup.sh [build-dir] [runs]      (defaults: build/release, 10 runs after 1 warm-up)
#
# Needs Xvfb and a build with the viewer, the samples and the shim (built when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-10}

if [ ! -x "$build/viewer/3ds-viewer" ] || [ ! -f "$build/bench/libswap_stamp.so" ] || [ ! -f "$build/samples/bed29.3ds" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target 3ds-viewer swap_stamp samples >/dev/null
fi
build=$(cd "$build" && pwd)
viewer=$build/viewer/3ds-viewer
shim=$build/bench/libswap_stamp.so
samples=$build/samples
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display and writes its number once the server accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
display=$(cat "$work/display")
export DISPLAY=":$display"

one_run() {  # prints "loaded_ms window_ms mipmaps_ms first_swap_ms"
  local err=$work/stderr
  (
    cd "$samples"
    export LD_PRELOAD=$shim
    V3DS_T0=$EPOCHREALTIME exec "$viewer" >/dev/null 2>"$err"
  ) &
  local pid=$!
  # A viewer that never swaps is ended after 60 s.
  (
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
    kill "$pid"
  ) >/dev/null 2>&1 &
  local watchdog=$!
  wait "$pid" || true
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
  sed -n 's/^v3ds-startup loaded_ms=\([0-9.]*\) window_ms=\([0-9.]*\) mipmaps_ms=\([0-9.]*\) first_swap_ms=\([0-9.]*\)$/\1 \2 \3 \4/p' "$err"
}

one_run >/dev/null  # warm-up: page cache, shader cache
results=$work/results
: >"$results"
for i in $(seq "$runs"); do
  r=$(one_run)
  [ -n "$r" ] || { echo "run $i: no swap recorded" >&2; cat "$work/stderr" >&2; exit 1; }
  echo "$r" >>"$results"
  # shellcheck disable=SC2086
  printf 'run %2d: loaded %6.2f ms, window %7.2f ms, in gluBuild2DMipmaps %7.2f ms, first frame swapped %8.2f ms\n' "$i" $r
done
sort -g -k4 "$results" | awk '{ t[NR] = $4 }
  END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "start-up to first swapped frame: median %.2f ms, min %.2f ms, max %.2f ms over %d runs\n", m, t[1], t[NR], NR
  }'
