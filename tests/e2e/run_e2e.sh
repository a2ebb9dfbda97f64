#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One end-to-end case of 3ds-viewer: a private Xvfb (its display number chosen by the
# server, so cases run in parallel), a private copy of the sample directory, the viewer
# started there, checks, and everything cleaned up whatever happens.
#
#   run_e2e.sh CASE VIEWER SAMPLES_DIR EXPECTED_OUTPUT IMAGE_CHECK
#
# CASE: output      standard output as the import's rules derive it from the two files;
#                   the window's title, place and size; Escape ends it with status 0
#       screenshot  both models on screen where the camera puts them, textured
#       missing-model  without bed29.3ds: its message, the banana alone, Escape still 0
#       missing-bitmap without blanket.bmp: the message on standard error, status 1,
#                   standard output up to the bed's import
set -uo pipefail

case_name=$1 viewer=$2 samples=$3 expected_output=$4 image_check=$5
title='Displaying 3DS files with GLUT.'

work=$(mktemp -d "${TMPDIR:-/tmp}/v3ds-e2e-$case_name.XXXXXX")
source "$(dirname "$0")/e2e_support.sh"

start_viewer() {
  (cd "$work/run" && exec "$viewer" >"$work/stdout" 2>"$work/stderr") &
  viewer_pid=$!
}

# Prints the window id once the window is mapped.
wait_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "^${title//./\\.}\$" | head -n 1
}

# Escape through the X server's test extension, to the window under the pointer.
press_escape() {
  xdotool mousemove 350 250 sleep 0.2 key Escape
}

screenshot() {
  import -window root -depth 8 "$work/$1.ppm" || fail "no screenshot"
}

# The window maps before the models have loaded; pictures are taken from the first frame on.
wait_first_frame() {
  for _ in $(seq 120); do
    import -window root -depth 8 "$work/probe.ppm" 2>/dev/null &&
      "$image_check" "$work/probe.ppm" drawn && return 0
    sleep 0.25
  done
  fail "no frame drawn"
}

check_output() {
  (cd "$work/run" && "$expected_output" "$@") >"$work/expected" || fail "no expected output"
  cmp -s "$work/expected" "$work/stdout" ||
    fail "standard output differs: $(diff "$work/expected" "$work/stdout" | head -n 20)"
}

mkdir "$work/run"
cp "$samples"/* "$work/run/" || fail "no samples in $samples"
start_xvfb

case $case_name in
  output)
    start_viewer
    window=$(wait_window) && [ -n "$window" ] || fail "no window"
    geometry=$(xwininfo -id "$window")
    for want in 'Absolute upper-left X:  0' 'Absolute upper-left Y:  0' 'Width: 700' 'Height: 500'; do
      grep -q "$want" <<<"$geometry" || fail "window geometry: want '$want' in: $geometry"
    done
    sleep 1
    press_escape
    wait_exit
    [ "$status" = 0 ] || fail "Escape: exit status $status, want 0"
    check_output bed29.3ds Banana.3ds
    [ -s "$work/stderr" ] && fail "unexpected standard error"
    ;;
  screenshot)
    start_viewer
    window=$(wait_window) && [ -n "$window" ] || fail "no window"
    wait_first_frame
    # Several frames in, at three moments of the spin.
    for shot in 1 2 3; do
      sleep 1
      screenshot "shot$shot"
      "$image_check" "$work/shot$shot.ppm" both || fail "screenshot $shot"
    done
    press_escape
    wait_exit
    [ "$status" = 0 ] || fail "Escape: exit status $status, want 0"
    ;;
  missing-model)
    rm "$work/run/bed29.3ds"
    start_viewer
    window=$(wait_window) && [ -n "$window" ] || fail "no window"
    wait_first_frame
    sleep 1
    screenshot shot
    "$image_check" "$work/shot.ppm" banana-only || fail "screenshot"
    press_escape
    wait_exit
    [ "$status" = 0 ] || fail "Escape: exit status $status, want 0"
    check_output bed29.3ds Banana.3ds
    ;;
  missing-bitmap)
    rm "$work/run/blanket.bmp"
    start_viewer
    wait_exit
    [ "$status" = 1 ] || fail "exit status $status, want 1"
    want='Unable to load the bitmap file: blanket.bmp'
    [ "$(cat "$work/stderr")" = "$want" ] || fail "standard error: want '$want'"
    check_output bed29.3ds
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "passed: $case_name"
