#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real viewer under a virtual X server with a preloaded frame grabber that saves the
# back buffer of the listed frames just before their swap, and compares each with
# 3ds-snapshot's picture of the same frame.
#   viewer-frames.sh VIEWER GRABBER SNAPSHOT PNG_COMPARE SAMPLES_DIR WORK_DIR TOLERANCE MAX_DIFFERING FRAME...
# Exit status 77 (skipped) when Xvfb is missing.
set -euo pipefail
viewer=$1 grabber=$2 snapshot=$3 compare=$4 samples=$5 work=$6 tolerance=$7 max=$8
shift 8
frames=("$@")

if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed"
  exit 77
fi
if [ ! -f "$grabber" ]; then
  echo "no frame grabber at $grabber"
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"

xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display

# The grabber ends the viewer after the last listed frame.
if ! (cd "$samples" && DISPLAY=":$display" LD_PRELOAD="$grabber" V3DS_GRAB_FRAMES="${frames[*]}" \
      V3DS_GRAB_PREFIX="$work/viewer-" timeout 120 "$viewer") >"$work/viewer.log" 2>&1; then
  echo "the viewer did not end by itself after its frames:"
  cat "$work/viewer.log"
  exit 1
fi

status=0
for f in "${frames[@]}"; do
  (cd "$samples" && env -u DISPLAY "$snapshot" scene --frame "$f" "$work/snapshot-$f.png")
  echo "frame $f:"
  "$compare" "$work/viewer-$f.png" "$work/snapshot-$f.png" --tolerance "$tolerance" \
    --max-differing "$max" --diff "$work/diff-$f.png" || status=1
done
exit $status
