#!/usr/bin/env bash
# Prints the import's peak memory and time on hostile files (nested chunks, lying lengths
# and counts, huge skips, many records) and the bitmap loader's on lying headers, each in a
# fresh process. Builds the program in the release preset, or in BUILD_DIR when it is set
# (an already configured build with the tests on). Run from anywhere; figures go to stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${BUILD_DIR:-}" ]; then
  cmake --build "$BUILD_DIR" --target robustness_figures -j "$(nproc)" >/dev/null
  build=$BUILD_DIR
else
  cmake --preset release >/dev/null
  cmake --build --preset release --target robustness_figures -j "$(nproc)" >/dev/null
  build=build/release
fi
"$build/tests/robustness/robustness_figures" "${TMPDIR:-/tmp}"
