#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test suite: the release build, then the sanitizer build
# (address + undefined behaviour), then the extra suites in scripts/test.d/. First installs
# the Debian packages the suites need (scripts/install-deps.sh). Both presets require every
# component (V3DS_REQUIRE_ALL), so a missing package fails configure instead of leaving a
# suite out. JOBS sets the parallel build and test jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

shopt -s nullglob
for suite in scripts/test.d/*.sh; do
  echo "== $suite"
  bash "$suite"
done
