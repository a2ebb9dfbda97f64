#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed programs as the desktops use them, checked with real clients:
#   - XFCE's thumbnail service (tumbler, on a private session bus; it finds the entry through
#     XDG_DATA_DIRS) and GNOME's thumbnail factory (it runs the entry inside bubblewrap, which
#     shows only /usr and the file) asked for thumbnails of a textured model, a model of
#     Debian's s3d-data, a text file and a truncated file, all named *.3ds: each good one
#     must come back as the very picture 3ds-snapshot draws (with its textures for tumbler,
#     without them in GNOME's sandbox), each bad one as an error;
#   - every tool and a batch on a named pipe called x.3ds end at once;
#   - xdg-mime names the viewer's desktop entry for image/x-3ds, and gio open starts the
#     viewer on the file (under a private Xvfb).
# Every client call runs under a time limit, so a hang fails instead of stopping the run.
#
#   desktop_e2e.sh BUILD_DIR     (the release build: programs, samples, png-compare)
#
# The programs are installed with cmake --install into a temporary prefix below /usr/local
# (under /usr, where GNOME's sandbox shows them), made and removed by this script; that
# needs root. Without root, or where bubblewrap cannot make namespaces (a chroot), the GNOME
# half prints SKIP and why; it never passes silently.
set -uo pipefail

build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
clients=$here/thumbnail_clients.py
compare=$build/tools/dev/png-compare
python=/usr/bin/python3  # Debian's, with python3-gi

work=$(mktemp -d "${TMPDIR:-/tmp}/v3ds-desktop.XXXXXX")
prefix=''
xvfb_pid=''
viewer_pid=''
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
  [ -n "$prefix" ] && rm -rf "$prefix"
}
trap cleanup EXIT

passed=0
failed=0
skipped=0
step() {  # step NAME STATUS
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "PASS $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
skip() {  # skip NAME WHY
  skipped=$((skipped + 1))
  echo "SKIP $1: $2"
}
finish() {
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
  exit
}
show() {  # show FILE: its first lines, indented, for a failure report
  sed 's/^/     /' "$1" | head -20
}

for tool in dbus-run-session update-desktop-database xdg-mime gio Xvfb xdotool bwrap; do
  command -v "$tool" >/dev/null || { step "$tool installed (.ci/packages.d/desktop.txt)" 1; finish; }
done
tumblerd=$(ls /usr/lib/*/tumbler-1/tumblerd 2>/dev/null | head -1)
[ -x "$tumblerd" ] && "$python" -c 'import gi; gi.require_version("GnomeDesktop", "3.0")' 2>/dev/null
step "tumbler, python3-gi and GNOME's thumbnail factory installed" $?
s3d=/usr/share/s3d/objs/katze_body.3ds
[ -f "$s3d" ] && [ -f "$build/samples/bed29.3ds" ] && [ -x "$compare" ]
step "the sample models, s3d-data and png-compare are there" $?
[ "$failed" -eq 0 ] || finish

# The prefix: below /usr/local for GNOME's sandbox when we may write there.
if [ -w /usr/local ]; then
  prefix=$(mktemp -d /usr/local/v3ds-desktop-test.XXXXXX)
  chmod 755 "$prefix"
else
  prefix=$work/prefix
fi
cmake --install "$build" --prefix "$prefix" --component bin >"$work/install.log" 2>&1 &&
  update-desktop-database "$prefix/share/applications"  # what the package's trigger runs
status=$?
step "install the programs into $( [ "${prefix#/usr/local/}" != "$prefix" ] && echo 'a prefix below /usr/local' || echo 'a temporary prefix')" $status
[ $status -eq 0 ] || { show "$work/install.log"; finish; }

# A private desktop session: its own home, caches and settings; our entries first.
export HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config
export XDG_DATA_HOME=$work/home/data XDG_DATA_DIRS=$prefix/share:/usr/share
export PATH=$prefix/bin:/usr/bin:/bin
unset DISPLAY XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$work/models" "$work/alone" "$work/out"

# The four files, and the pictures 3ds-snapshot itself draws of them: with the bed's
# textures beside it, and of a copy alone in a folder (what a sandbox that shows only the
# file gives).
samples=$build/samples
cp "$samples/bed29.3ds" "$samples"/*.bmp "$work/models/"
cp "$s3d" "$work/models/s3d.3ds"
printf 'solid cube\n  facet normal 0 0 1\nendsolid cube\n' >"$work/models/text.3ds"
head -c 300 "$samples/bed29.3ds" >"$work/models/cut.3ds"
cp "$work/models/bed29.3ds" "$work/models/s3d.3ds" "$work/alone/"
(cd "$work" && 3ds-snapshot -s 128 models/bed29.3ds own-bed.png && 3ds-snapshot -s 128 alone/bed29.3ds own-bare.png &&
  3ds-snapshot -s 128 alone/s3d.3ds own-s3d.png) 2>"$work/own.log"
step "3ds-snapshot draws the reference pictures" $?
good=("$work/models/bed29.3ds" "$work/models/s3d.3ds")
bad=("$work/models/text.3ds" "$work/models/cut.3ds")

# answer ANSWERS FILE: the client's line for FILE ("picture PNG" or "error MESSAGE").
answer() {
  awk -v f="$2" '$2 == f { out = $1; for (i = 3; i <= NF; ++i) out = out " " $i; print out; exit }' "$1"
}
# same PNG REFERENCE: the client's picture holds the very pixels 3ds-snapshot drew.
same() {
  "$compare" "$1" "$2" --tolerance 0 --max-differing 0 >"$work/compare.log" 2>&1 || { show "$work/compare.log"; return 1; }
}
# check_answers CLIENT ANSWERS BED_REFERENCE: pictures for the good files, errors for the bad.
check_answers() {
  local client=$1 answers=$2 bedReference=$3 line
  line=$(answer "$answers" "${good[0]}")
  [[ $line == picture\ * ]] && same "${line#picture }" "$work/$bedReference"
  step "$client: the textured model gives the picture 3ds-snapshot draws ($bedReference)" $?
  line=$(answer "$answers" "${good[1]}")
  [[ $line == picture\ * ]] && same "${line#picture }" "$work/own-s3d.png"
  step "$client: the s3d-data model gives the picture 3ds-snapshot draws" $?
  for file in "${bad[@]}"; do
    line=$(answer "$answers" "$file")
    echo "   $(basename "$file"): $line"
    [[ $line == error\ * ]]
    step "$client: $(basename "$file") gives an error, no picture" $?
  done
}

# XFCE: tumbler on a private session bus, activated by its D-Bus service file.
timeout 120 dbus-run-session -- "$python" "$clients" tumbler normal "${good[@]}" "${bad[@]}" \
  >"$work/tumbler.txt" 2>"$work/tumbler.log"
status=$?
[ $status -eq 0 ] && grep -qx 'supported image/x-3ds: yes' "$work/tumbler.txt"
step "tumbler lists image/x-3ds and answers for every file in time (status $status)" $?
[ $status -eq 0 ] || { show "$work/tumbler.txt"; show "$work/tumbler.log"; }
check_answers tumbler "$work/tumbler.txt" own-bed.png

# The larger flavours pass their sizes to -s.
for row in large:256 x-large:512 xx-large:1024; do
  flavour=${row%%:*} size=${row#*:}
  timeout 120 dbus-run-session -- "$python" "$clients" tumbler "$flavour" "${good[0]}" >"$work/$flavour.txt" 2>/dev/null
  line=$(answer "$work/$flavour.txt" "${good[0]}")
  [[ $line == picture\ * ]] && file "${line#picture }" | grep -q "PNG image data, $size x $size,"
  step "tumbler $flavour: a $size x $size picture" $?
done

# GNOME: the factory runs the entry inside bubblewrap.
gnomeWhy=''
if [ "$(id -u)" != 0 ] || [ "${prefix#/usr/local/}" = "$prefix" ]; then
  gnomeWhy="the program must be installed under /usr, where the sandbox shows it: run as root"
elif ! bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 --symlink usr/bin /bin \
  --proc /proc --dev /dev --unshare-all --die-with-parent /usr/bin/true 2>"$work/bwrap.log"; then
  gnomeWhy="bubblewrap cannot make namespaces here ($(head -1 "$work/bwrap.log"))"
fi
if [ -n "$gnomeWhy" ]; then
  skip "GNOME's thumbnail factory" "$gnomeWhy"
else
  timeout 120 "$python" "$clients" gnome "$work/out" "${good[@]}" "${bad[@]}" >"$work/gnome.txt" 2>"$work/gnome.log"
  status=$?
  step "GNOME's thumbnail factory answers for every file in time (status $status)" $status
  [ $status -eq 0 ] || { show "$work/gnome.txt"; show "$work/gnome.log"; }
  # Only the file is visible in the sandbox: the bed comes out in its material colours.
  check_answers "GNOME" "$work/gnome.txt" own-bare.png
fi

# No tool waits on a named pipe; a batch over a folder holding one ends.
mkdir -p "$work/pipe" "$work/scene"
mkfifo "$work/pipe/x.3ds" "$work/scene/bed29.3ds"
cp "$samples/bed29.3ds" "$work/pipe/good.3ds"
cp "$samples/Banana.3ds" "$samples"/*.bmp "$work/scene/"
# ends NAME WANTED_STATUS TEXT COMMAND...: ends within 20 s with that status, its output
# holding TEXT.
ends() {
  local name=$1 wanted=$2 text=$3
  shift 3
  (cd "$work/pipe" && timeout 20 "$@" >"$work/ends.out" 2>&1)
  local got=$?
  [ $got -eq "$wanted" ] && grep -qF -- "$text" "$work/ends.out"
  local ok=$?
  [ $ok -eq 0 ] || { echo "   status $got (124: timed out)"; show "$work/ends.out"; }
  step "named pipe: $name ends (status $wanted)" $ok
}
for command in log json tree summary; do
  ends "3ds-inspect $command" 1 "named pipe" 3ds-inspect "$command" x.3ds
done
ends "3ds-snapshot -s 128" 1 "x.3ds: is a named pipe, not a regular file" 3ds-snapshot -s 128 x.3ds out.png
ends "3ds-snapshot model" 1 "x.3ds: is a named pipe, not a regular file" 3ds-snapshot model x.3ds out.png
ends "a batch over *.3ds" 1 "1 of 2 files failed" 3ds-snapshot -s 128 -j 2 --out-dir pics "$work/pipe/"*.3ds
[ -s "$work/pipe/pics/good.png" ]
step "named pipe: the batch still draws the good file" $?
ends "the thumbnailer's output named by a pipe" 1 "cannot write" 3ds-snapshot -s 128 good.3ds x.3ds
ends "3ds-viewer" 1 "x.3ds: is a named pipe, not a regular file" 3ds-viewer x.3ds
mkdir "$work/pipe/tex" && cp "$samples/bed29.3ds" "$samples/blanket.bmp" "$work/pipe/tex/" && mkfifo "$work/pipe/tex/bedwood.bmp"
ends "a texture named by a pipe, drawn without it" 0 "bedwood.bmp of material Bed Wood in tex: not found" \
  3ds-snapshot -s 128 tex/bed29.3ds tex.png
(cd "$work/scene" && timeout 20 3ds-snapshot scene --frame 0 "$work/scene.png" >"$work/ends.out" 2>&1) &&
  grep -qF "bed29.3ds is a named pipe, not a regular file; its slot stays empty" "$work/ends.out"
step "named pipe: 3ds-snapshot scene with bed29.3ds a pipe draws the other slot" $?

# The desktop entry: the default for image/x-3ds when no other application claims it.
others=$(sed -n 's/^image\/x-3ds=//p' /usr/share/applications/mimeinfo.cache 2>/dev/null | tr ';' '\n' |
  grep -v '^3ds-viewer.desktop$' | grep . | tr '\n' ' ')
default=$(timeout 20 xdg-mime query default image/x-3ds 2>&1)
if [ -z "$others" ]; then
  [ "$default" = 3ds-viewer.desktop ]
  step "xdg-mime query default image/x-3ds names 3ds-viewer.desktop (got '$default')" $?
else
  skip "xdg-mime names 3ds-viewer.desktop" "other applications claim image/x-3ds here: $others(xdg-mime says '$default')"
fi

# gio open starts the viewer on the file, on a private X server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  step "Xvfb starts" 1
  finish
fi
export DISPLAY=":$(cat "$work/display")" LIBGL_ALWAYS_SOFTWARE=1
cp "$samples/bed29.3ds" "$work/models/model.3ds"
timeout 20 gio open "$work/models/model.3ds" >"$work/gio.log" 2>&1
step "gio open model.3ds" $?
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^model\.3ds - 3ds-viewer$' 2>/dev/null | head -1)
# The viewer that gio started: the process running our installed program.
for proc in /proc/[0-9]*; do
  [ "$(readlink "$proc/exe" 2>/dev/null)" = "$prefix/bin/3ds-viewer" ] && viewer_pid=${proc#/proc/}
done
args=''
[ -n "$viewer_pid" ] && args=$(tr '\0' ' ' <"/proc/$viewer_pid/cmdline")
echo "   window '$window', viewer process $viewer_pid: $args"
[ -n "$window" ] && [ "$args" = "3ds-viewer $work/models/model.3ds " ]
step "gio open starts 3ds-viewer on model.3ds, its window titled with the file" $?
if [ -n "$window" ]; then
  # The pointer in the window gives it the keyboard (no window manager runs).
  xdotool mousemove --window "$window" 100 100 key q
  for _ in $(seq 100); do
    [ -d "/proc/$viewer_pid" ] || break
    sleep 0.1
  done
  [ ! -d "/proc/$viewer_pid" ]
  step "the viewer started by gio ends on q" $?
  viewer_pid=''
fi

finish
