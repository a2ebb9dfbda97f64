#!/usr/bin/env bash
# Builds the release preset (which generates the sample models) and starts 3ds-viewer in the
# samples directory, where it finds bed29.3ds and Banana.3ds. Escape ends it.
# Arguments are handed to the viewer, which passes them to GLUT (e.g. -display :1).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release
cmake --build --preset release -j "$(nproc)"
cmake --build --preset release --target samples

viewer=$PWD/build/release/viewer/3ds-viewer
cd build/release/samples
exec "$viewer" "$@"
