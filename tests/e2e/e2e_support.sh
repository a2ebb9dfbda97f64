# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts, which source it after setting `work` (their temporary
# folder): clean-up on exit, failure reports with the viewer's output, a private Xvfb with
# Mesa's software rasteriser, and waiting for the viewer to end.
xvfb_pid='' viewer_pid=''
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  for f in stdout stderr; do
    [ -s "$work/$f" ] && { echo "--- viewer $f:"; head -c 4000 "$work/$f"; echo; }
  done
  exit 1
}

# A black root window (-br), so that a screenshot of the screen shows only what the viewer
# draws; the server picks a free display number and writes it to fd 3.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  # Mesa's software rasteriser: the same pictures on every machine, no GPU needed.
  export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
}

# Waits for the viewer to end and sets status to its exit status.
wait_exit() {
  for _ in $(seq 300); do
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$viewer_pid" 2>/dev/null && fail "the viewer did not end"
  wait "$viewer_pid"
  status=$?
  viewer_pid=''
}
