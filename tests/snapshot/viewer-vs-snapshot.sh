#!/usr/bin/env bash
# Records the real viewer under a virtual X server with apitrace, replays the recording to
# pictures of its frames, and compares frames with 3ds-snapshot's pictures of the same frames.
#   viewer-vs-snapshot.sh VIEWER SNAPSHOT PNG_COMPARE SAMPLES_DIR WORK_DIR TOLERANCE MAX_DIFFERING FRAME...
# Exit status 77 (skipped) when Xvfb, xdotool or apitrace is missing.
#
# A replay's first frame comes out black (glretrace's window is not ready for it), so
# frame 0 cannot be checked this way; it is covered by the golden picture of frame 0, which
# 3ds-snapshot draws through the same frame code.
set -euo pipefail
viewer=$1 snapshot=$2 compare=$3 samples=$4 work=$5 tolerance=$6 max=$7
shift 7
frames=("$@")

for tool in Xvfb xdotool apitrace glretrace; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

rm -rf "$work"
mkdir -p "$work/replay"
last=0
for f in "${frames[@]}"; do
  [ "$f" -gt "$last" ] && last=$f
done

xvfb_pid=
viewer_pid=
cleanup() {
  # apitrace runs the viewer as its child: end both.
  [ -n "$viewer_pid" ] && pkill -P "$viewer_pid" 2>/dev/null || true
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$work/viewer.trace"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display
export DISPLAY=":$display"

(cd "$samples" && exec apitrace trace -o "$work/viewer.trace" "$viewer") >"$work/viewer.log" 2>&1 &
viewer_pid=$!

# Two frames more than needed: the last frame of a live recording may be incomplete.
count=0
for _ in $(seq 1 240); do
  sleep 0.5
  count=$(apitrace info "$work/viewer.trace" 2>/dev/null | sed -n 's/.*"FramesCount": \([0-9]*\).*/\1/p')
  [ "${count:-0}" -ge $((last + 2)) ] && break
done
if [ "${count:-0}" -lt $((last + 2)) ]; then
  echo "the viewer drew ${count:-0} frames in 120 s, fewer than $((last + 2))"
  exit 1
fi
# Escape ends the viewer, and the recording with it; the frames recorded so far are enough
# should it not arrive.
window=$(xdotool search --name "Displaying 3DS files with GLUT." 2>/dev/null | head -n 1 || true)
[ -n "$window" ] && xdotool key --window "$window" Escape 2>/dev/null || true
for _ in $(seq 1 40); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$viewer_pid" 2>/dev/null; then
  pkill -P "$viewer_pid" 2>/dev/null || true
  wait "$viewer_pid" 2>/dev/null || true
fi
viewer_pid=

glretrace -s "$work/replay/frame-" -S frame "$work/viewer.trace" >"$work/replay.log" 2>&1
mapfile -t replayed < <(ls "$work/replay" | sort)
status=0
for f in "${frames[@]}"; do
  (cd "$samples" && env -u DISPLAY "$snapshot" scene --frame "$f" "$work/snapshot-$f.png")
  echo "frame $f:"
  "$compare" "$work/replay/${replayed[$f]}" "$work/snapshot-$f.png" --tolerance "$tolerance" \
    --max-differing "$max" --diff "$work/diff-$f.png" || status=1
done
exit $status
