#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of .ci/packages.d/ that are missing (scripts/install-deps.sh),
# builds the release preset (which generates the sample models) and starts 3ds-viewer in the
# samples directory, where it finds bed29.3ds and Banana.3ds. Escape ends it.
# Arguments are handed to the viewer, which passes them to GLUT (e.g. -display :1).
# JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "${JOBS:-$(nproc)}"
cmake --build --preset release --target samples

# GLUT's -display option wins over DISPLAY, as in the viewer itself.
display=${DISPLAY:-}
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = -display ] && display=${args[i + 1]}
done
# Without a display GLUT ends the viewer with a trace of its own; one line says more.
if [ -z "$display" ]; then
  reason="no X display (DISPLAY is not set)"
elif ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  reason="cannot open the X display '$display'"
fi
if [ -n "${reason:-}" ]; then
  echo "run-viewer: $reason; run it in an X session or under xvfb-run, or draw a picture without a window: (cd build/release/samples && ../tools/snapshot/3ds-snapshot scene --frame 0 frame.png)" >&2
  exit 1
fi

viewer=$PWD/build/release/viewer/3ds-viewer
cd build/release/samples
exec "$viewer" "$@"
