#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One end-to-end case of 3ds-viewer's file mode: model files on the command line, a private
# Xvfb (display number chosen by the server), a private copy of the sample directory,
# pictures of the window measured by files_image_check, input sent with xdotool.
#
#   run_files_e2e.sh CASE VIEWER SAMPLES_DIR EXPECTED_OUTPUT FILES_IMAGE_CHECK [SCALED_BOX]
#                    [SCENE_SAMPLES]
#
# CASE: framed      the bed fills a sensible, centred part of the window; title, standard
#                   output as the import prints it; Escape ends with status 0
#       scales      boxes of side 1e5 (at 3e5) and 1e-3, each with stray vertices at 1e35
#                   and -3e38: both framed alike, centred
#       real-files  every .3ds file of Debian's s3d-data (when installed), stepped through
#                   with n: each one shown in turn, none ends the viewer, Escape still 0
#       quiet       --quiet: nothing on standard output; GLUT's -geometry sets the
#                   window's size; q ends with status 0
#       drag-reset  a left drag turns the picture, r brings the first picture back
#       wheel       wheel steps towards the model make it larger on screen
#       keys        n shows the next file, p the one before; s writes numbered PNGs
#       missing     a missing file before a good one: its line on standard error, the
#                   good one shown
#       ended-early a file cut short: shown, with a note in the title
#       only-bad    only bad files: their lines, status 1, no window
#       no-display  no display: one line, status 1
#       cli         --help and --version without a display
#       scene       the keyframer: an animated scene stepped with . and , (title and picture
#                   follow the frame), played with a, seen through its camera with c and
#                   back; an instanced scene drawn once per node; the s3d-data files with a
#                   keyframer (when installed) stepped through frames, drawn as they are
set -uo pipefail

case_name=$1 viewer=$2 samples=$3 expected_output=$4 check=$5 scaled_box=${6:-} scene_samples=${7:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/v3ds-files-e2e-$case_name.XXXXXX")
window=''
source "$(dirname "$0")/e2e_support.sh"

start_viewer() {
  (cd "$work/run" && exec "$viewer" "$@" >"$work/stdout" 2>"$work/stderr") &
  viewer_pid=$!
}

# Sets window to the id of the viewer's window once it is mapped with a title matching $1.
wait_window() {
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
  [ -n "$window" ] || fail "no window titled like '$1'"
}

# Waits for the title to match $1 (the window stays the same).
wait_title() {
  for _ in $(seq 100); do
    [[ $(xdotool getwindowname "$window" 2>/dev/null) =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "title '$(xdotool getwindowname "$window")', want '$1'"
}

shot() {
  import -window "$window" -depth 8 "$work/$1.ppm" || fail "no screenshot"
}

# "coverage=... cx=..." of a shot, as shell variables.
measure() {
  local line
  line=$("$check" measure "$work/$1.ppm") || fail "cannot measure $1"
  echo "$1: $line"
  eval "$line"
}

differ_of() {
  "$check" differ "$work/$1.ppm" "$work/$2.ppm" | sed 's/^differ=//'
}

# True when awk finds the expression true.
holds() { awk "BEGIN { exit !($1) }"; }

# Pictures are taken once a frame with the model is on screen.
wait_model() {
  for _ in $(seq 120); do
    shot probe
    local line
    line=$("$check" measure "$work/probe.ppm") && [[ $line != coverage=0\ * ]] && return 0
    sleep 0.25
  done
  fail "no frame with a model drawn"
}

send() { xdotool "$@"; sleep 0.5; }

escape() {
  send mousemove --window "$window" 400 300 key Escape
  wait_exit
  [ "$status" = 0 ] || fail "Escape: exit status $status, want 0"
}

check_output() {
  (cd "$work/run" && "$expected_output" "$@") >"$work/expected" || fail "no expected output"
  cmp -s "$work/expected" "$work/stdout" ||
    fail "standard output differs: $(diff "$work/expected" "$work/stdout" | head -n 20)"
}

mkdir "$work/run"
cp "$samples"/* "$work/run/" || fail "no samples in $samples"

case $case_name in
  framed)
    start_xvfb
    start_viewer bed29.3ds
    wait_window '^bed29\.3ds - 3ds-viewer$'
    wait_model
    sleep 0.5
    shot framed
    measure framed
    # The bed's sphere fills most of the window: the bed itself covers a good part of it,
    # with its picture's box about the window's centre and inside the window.
    holds "$coverage > 0.12 && $coverage < 0.8" || fail "coverage $coverage"
    holds "$cx > 0.4 && $cx < 0.6 && $cy > 0.4 && $cy < 0.6" || fail "not centred: $cx $cy"
    holds "$width > 0.4 && $width < 0.99 && $height > 0.3 && $height < 0.99" || fail "size $width x $height"
    escape
    check_output bed29.3ds
    [ -s "$work/stderr" ] && fail "unexpected standard error"
    ;;
  scales)
    start_xvfb
    "$scaled_box" "$work/run/large.3ds" 1e5 3e5 || fail "no large box"
    "$scaled_box" "$work/run/tiny.3ds" 1e-3 0 || fail "no tiny box"
    start_viewer --quiet large.3ds tiny.3ds
    wait_window '^large\.3ds \[1/2\] - 3ds-viewer$'
    wait_model
    sleep 0.5
    shot large
    measure large
    large_coverage=$coverage
    holds "$coverage > 0.1 && $coverage < 0.6" || fail "large: coverage $coverage"
    holds "$cx > 0.4 && $cx < 0.6 && $cy > 0.4 && $cy < 0.6" || fail "large: not centred: $cx $cy"
    send mousemove --window "$window" 400 300 key n
    wait_title '^tiny\.3ds \[2/2\] - 3ds-viewer$'
    sleep 0.5
    shot tiny
    measure tiny
    holds "$cx > 0.4 && $cx < 0.6 && $cy > 0.4 && $cy < 0.6" || fail "tiny: not centred: $cx $cy"
    # The same box at another scale, from the same angles: the same picture but for rounding.
    holds "$coverage > 0.95 * $large_coverage && $coverage < 1.05 * $large_coverage" ||
      fail "tiny: coverage $coverage, large $large_coverage"
    escape
    ;;
  real-files)
    s3d=${V3DS_S3D_DIR:-/usr/share/s3d}
    mapfile -t files < <(find "$s3d" -name '*.3ds' | sort)
    [ "${#files[@]}" -gt 0 ] || { echo "skipped: no s3d-data files in $s3d"; exit 0; }
    start_xvfb
    start_viewer --quiet "${files[@]}"
    count=${#files[@]}
    wait_window " \\[1/$count\\] - 3ds-viewer\$"
    wait_model
    send mousemove --window "$window" 400 300
    for i in $(seq 2 "$count"); do
      xdotool key n
      wait_title " \\[$i/$count\\] - 3ds-viewer\$"
      kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended at file $i"
    done
    shot last
    escape
    ;;
  quiet)
    start_xvfb
    start_viewer --quiet -geometry 400x300 Banana.3ds
    wait_window '^Banana\.3ds - 3ds-viewer$'
    geometry=$(xwininfo -id "$window")
    for want in 'Width: 400' 'Height: 300'; do
      grep -q "$want" <<<"$geometry" || fail "-geometry: want '$want' in: $geometry"
    done
    wait_model
    send mousemove --window "$window" 200 150 key q
    wait_exit
    [ "$status" = 0 ] || fail "q: exit status $status, want 0"
    [ -s "$work/stdout" ] && fail "--quiet, yet standard output"
    ;;
  drag-reset)
    start_xvfb
    start_viewer bed29.3ds
    wait_window 'bed29'
    wait_model
    sleep 0.5
    shot before
    send mousemove --window "$window" 300 300 mousedown 1
    for x in 340 380 420 460; do send mousemove --window "$window" "$x" 320; done
    send mouseup 1
    shot dragged
    send key r
    shot reset
    turned=$(differ_of before dragged)
    back=$(differ_of before reset)
    echo "drag changed $turned of the pixels, reset leaves $back"
    holds "$turned > 0.05" || fail "the drag changed only $turned of the pixels"
    holds "$back < 0.002" || fail "after r, $back of the pixels differ from the first picture"
    escape
    ;;
  wheel)
    start_xvfb
    start_viewer Banana.3ds
    wait_window 'Banana'
    wait_model
    sleep 0.5
    shot before
    measure before
    small=$width
    # X button 4 is the wheel's step away from the user: closer to the model.
    for _ in 1 2 3; do send mousemove --window "$window" 400 300 click 4; done
    shot closer
    measure closer
    holds "$width > 1.3 * $small" || fail "wheel: width $small, then $width"
    for _ in 1 2 3 4 5 6; do send click 5; done
    shot farther
    measure farther
    holds "$width < $small" || fail "wheel back: width $small, then $width"
    escape
    ;;
  keys)
    start_xvfb
    start_viewer bed29.3ds Banana.3ds
    wait_window '^bed29\.3ds \[1/2\] - 3ds-viewer$'
    wait_model
    sleep 0.5
    shot bed
    send mousemove --window "$window" 400 300 key n
    wait_title '^Banana\.3ds \[2/2\] - 3ds-viewer$'
    sleep 0.5
    shot banana
    holds "$(differ_of bed banana) > 0.05" || fail "n: the picture did not change"
    send key Prior
    wait_title '^bed29\.3ds \[1/2\]'
    send key s
    send key s
    for n in 001 002; do
      [ -s "$work/run/3ds-viewer-$n.png" ] || fail "s: no 3ds-viewer-$n.png"
      grep -qx "3ds-viewer: saved the window to .*/3ds-viewer-$n.png" "$work/stderr" || fail "s: no message for $n"
    done
    escape
    ;;
  missing)
    start_xvfb
    start_viewer missing.3ds bed29.3ds
    wait_window '^bed29\.3ds \[2/2\] - 3ds-viewer$'
    wait_model
    shot shown
    measure shown
    holds "$coverage > 0.12" || fail "coverage $coverage"
    escape
    [ "$(cat "$work/stderr")" = "3ds-viewer: missing.3ds: No such file or directory" ] ||
      fail "standard error: want the missing file's line"
    check_output bed29.3ds
    ;;
  ended-early)
    start_xvfb
    head -c 30000 "$work/run/bed29.3ds" >"$work/run/cut.3ds"
    start_viewer --quiet cut.3ds
    wait_window '^cut\.3ds \(file ended early, partly shown\) - 3ds-viewer$'
    wait_model
    escape
    ;;
  only-bad)
    start_xvfb
    printf 'not a model\n' >"$work/run/notes.txt"
    start_viewer missing.3ds notes.txt
    wait_exit
    [ "$status" = 1 ] || fail "exit status $status, want 1"
    printf '%s\n' "3ds-viewer: missing.3ds: No such file or directory" \
      "3ds-viewer: notes.txt: not a 3DS file (no PRIMARY chunk at its start)" \
      "3ds-viewer: no file can be shown" >"$work/want"
    cmp -s "$work/want" "$work/stderr" || fail "standard error: $(diff "$work/want" "$work/stderr")"
    [ -s "$work/stdout" ] && fail "unexpected standard output"
    ;;
  no-display)
    unset DISPLAY
    start_viewer bed29.3ds
    wait_exit
    [ "$status" = 1 ] || fail "exit status $status, want 1"
    [ "$(cat "$work/stderr")" = "3ds-viewer: cannot open the display (DISPLAY is not set)" ] ||
      fail "standard error: want one line about the display"
    export DISPLAY=:0.999
    start_viewer bed29.3ds
    wait_exit
    [ "$status" = 1 ] || fail "bad display: exit status $status, want 1"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "bad display: want one line"
    ;;
  scene)
    "$scene_samples" "$work/run" || fail "no scene samples"
    start_xvfb
    start_viewer --quiet animated.3ds instances.3ds
    wait_window '^animated\.3ds frame 0/60 \[1/2\] - 3ds-viewer$'
    wait_model
    sleep 0.5
    shot frame0
    send mousemove --window "$window" 400 300
    for _ in $(seq 20); do xdotool key period; done
    wait_title '^animated\.3ds frame 20/60 \[1/2\] - 3ds-viewer$'
    sleep 0.5
    shot frame20
    moved=$(differ_of frame0 frame20)
    echo "frame 20 differs from frame 0 in $moved of the pixels"
    holds "$moved > 0.005" || fail "the arm did not move: $moved"
    for _ in $(seq 20); do xdotool key comma; done
    wait_title '^animated\.3ds frame 0/60 \[1/2\]'
    sleep 0.5
    shot back
    holds "$(differ_of frame0 back) < 0.002" || fail "frame 0 again is not frame 0"
    # About a second at 30 frames a second: well inside the 60 frames before it wraps.
    send key a
    sleep 0.3
    send key a
    title=$(xdotool getwindowname "$window")
    [[ $title =~ frame\ ([0-9]+)/60 ]] || fail "no frame in '$title'"
    holds "${BASH_REMATCH[1]} >= 5 && ${BASH_REMATCH[1]} <= 55" || fail "played to frame ${BASH_REMATCH[1]} in 0.8 s"
    send key c
    wait_title ' camera Cam \[1/2\] - 3ds-viewer$'
    shot camera
    holds "$(differ_of back camera) > 0.01" || fail "the camera's view is the free one"
    send key c
    wait_title '^animated\.3ds frame [0-9]+/60 \[1/2\] - 3ds-viewer$'
    send key n
    wait_title '^instances\.3ds \[2/2\] - 3ds-viewer$'
    sleep 0.5
    shot instances
    measure instances
    holds "$coverage > 0.1" || fail "instances: coverage $coverage"
    escape
    s3d=${V3DS_S3D_DIR:-/usr/share/s3d}
    mapfile -t files < <(find "$s3d" -name 'btn_*.3ds' 2>/dev/null | sort)
    [ "${#files[@]}" -gt 0 ] || { echo "no s3d-data keyframer files in $s3d"; exit 0; }
    start_viewer --quiet "${files[0]}"
    wait_window " - 3ds-viewer\$"
    wait_model
    sleep 0.5
    shot real0
    send mousemove --window "$window" 400 300
    for _ in $(seq 5); do xdotool key period; done
    sleep 0.5
    shot real5
    # Not animated: every frame is the stored pose.
    holds "$(differ_of real0 real5) < 0.002" || fail "${files[0]} changed between frames"
    escape
    ;;
  cli)
    unset DISPLAY
    "$viewer" --help >"$work/stdout" 2>"$work/stderr" || fail "--help: status $?"
    for want in 'Usage: 3ds-viewer' '--quiet' 'orbit' 'zoom' 'pan' 'wireframe' 'PageDown' 'Escape'; do
      grep -q -- "$want" "$work/stdout" || fail "--help lacks '$want'"
    done
    [ -s "$work/stderr" ] && fail "--help wrote on standard error"
    "$viewer" --version >"$work/stdout" || fail "--version: status $?"
    head -1 "$work/stdout" | grep -qx '3ds-viewer [0-9][0-9.]*' || fail "--version: $(cat "$work/stdout")"
    [ "$(sed -n 2p "$work/stdout")" = 'Copyright (C) 2026 The 3DS viewer authors. Licence: MIT.' ] ||
      fail "--version names no licence: $(cat "$work/stdout")"
    "$viewer" --frobnicate bed29.3ds 2>"$work/stderr"
    status=$?
    [ "$status" = 2 ] || fail "unknown option: status $status, want 2"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "passed: $case_name"
