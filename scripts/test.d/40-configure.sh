#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configure's component report and V3DS_REQUIRE_ALL: with a dependency hidden from CMake
# (CMAKE_DISABLE_FIND_PACKAGE_<Name>), configure must fail naming the Debian package when
# every component is required, and must succeed and say what it left out when not. Only
# configure runs, in temporary build folders. Run from anywhere.
set -uo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
step() {  # step NAME STATUS
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "PASS $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}

# configure NAME ARGS...: configures into a fresh folder, output in $work/NAME.log.
configure() {
  local name=$1
  shift
  cmake -S . -B "$work/$name" "$@" >"$work/$name.log" 2>&1
}
# expect NAME FIXED_TEXT...: the log of NAME has every text.
expect() {
  local name=$1 text
  shift
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.log" || { echo "   $name: no '$text' in:"; sed 's/^/     /' "$work/$name.log" | tail -20; return 1; }
  done
}

# Rows: name | hidden package | component | Debian package configure must name.
cases=(
  "glut|GLUT|3ds-viewer|freeglut3-dev"
  "gtest|GTest|tests|libgtest-dev"
  "pkgconfig|PkgConfig|3ds-snapshot|pkg-config"
  "benchmark|benchmark|benchmarks|libbenchmark-dev"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name hidden component package <<<"$row"
  configure "$name-required" -DV3DS_REQUIRE_ALL=ON -DV3DS_BUILD_BENCH=ON "-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON"
  status=$?
  [ $status -ne 0 ] && expect "$name-required" "$component cannot be built: install the Debian packages $package"
  step "without $hidden, a required $component fails configure naming $package" $?

  configure "$name-optional" -DV3DS_BUILD_BENCH=ON "-DCMAKE_DISABLE_FIND_PACKAGE_$hidden=ON" &&
    expect "$name-optional" "skipped: missing Debian packages $package" "import3ds library         built"
  step "without $hidden and not required, configure leaves $component out and says why" $?
done

# The presets' own configure: everything the test command builds is there, one line each.
configure everything -DV3DS_REQUIRE_ALL=ON -DV3DS_BUILD_BENCH=ON &&
  expect everything "Components:" "3ds-viewer                built" "3ds-inspect               built" \
    "3ds-snapshot              built" "sample models             built" "tests                     built" \
    "viewer end-to-end tests   built" "benchmarks                built" "man pages                 built" \
    "Debian packages           built" "fuzz targets              off: V3DS_BUILD_FUZZ=OFF"
step "with every package installed, every component is built" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
