#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shared importer's ABI against the baseline stored in import/abi/: abidiff compares the
# release build's libimport3ds.so with the baseline of the same SONAME and fails on an
# incompatible change (a removed or changed function, a changed type layout). An added
# function is compatible: reported, not failed. When the library's SONAME differs from every
# baseline's, the break was announced by the new SONAME: the check says so and passes, and
# the baseline must be written for the new SONAME (see --update and docs/packaging.md).
#
# usage: 70-abi.sh [--update] [LIBRARY]   (LIBRARY: the built libimport3ds.so.N.M.P; default
#        the release preset's, built when missing). --update writes the baseline of LIBRARY.
set -uo pipefail
cd "$(dirname "$0")/../.."

update=no
if [ "${1:-}" = --update ]; then
  update=yes
  shift
fi
build=build/release
library=${1:-}
if [ -z "$library" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-$(nproc)}" --target import3ds_shared >/dev/null ||
    { echo "FAIL build the release preset's shared importer"; exit 1; }
  library=$(readlink -f $build/import/libimport3ds.so)
fi
[ -f "$library" ] || { echo "FAIL no shared importer at '$library'"; exit 1; }
headers=import/include/import3ds
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
baseline=import/abi/$soname.abi

# Only the public headers' types, no machine paths or source locations, so that the file is
# the same on every machine that builds the same code.
# The source files' names are kept relative to the tree.
abi_of() { # LIBRARY OUTPUT
  abidw --headers-dir "$headers" --drop-private-types --drop-undefined-syms --no-corpus-path --no-comp-dir-path \
    --no-show-locs --type-id-style hash --out-file "$2.raw" "$1" &&
    sed "s|path='$PWD/|path='|" "$2.raw" >"$2" && rm -f "$2.raw"
}

if [ $update = yes ]; then
  abi_of "$library" "$baseline" || { echo "FAIL abidw $library"; exit 1; }
  echo "wrote $baseline"
  exit 0
fi

if [ ! -f "$baseline" ]; then
  known=$(ls import/abi/*.abi 2>/dev/null | sed 's|.*/||; s|\.abi$||' | tr '\n' ' ')
  if [ -n "$known" ]; then
    echo "PASS the SONAME is $soname, the baselines are for: $known- the ABI break is announced by the new SONAME"
    echo "---- write the new baseline: bash scripts/test.d/70-abi.sh --update"
    exit 0
  fi
  echo "FAIL no ABI baseline in import/abi/ (write one: bash scripts/test.d/70-abi.sh --update)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
abi_of "$library" "$work/built.abi" || { echo "FAIL abidw $library"; exit 1; }
# Added functions and variables are left out of this comparison: a caller built against the
# baseline never calls them. Everything abidiff still reports breaks such a caller: a
# removed or changed function, a type whose size or members changed (a class grown by a
# field breaks every caller that allocates it).
abidiff --no-added-syms "$baseline" "$work/built.abi" >"$work/report" 2>&1
status=$?
# abidiff's exit status is a bit field: 1 error, 2 usage, 4 an ABI change, 8 an incompatible one.
if [ $((status & 3)) -ne 0 ]; then
  cat "$work/report"
  echo "FAIL abidiff could not compare (status $status)"
  exit 1
fi
if [ $((status & 12)) -ne 0 ]; then
  sed 's/^/   /' "$work/report"
  echo "FAIL $soname: the ABI changed against $baseline (above); keep it, or raise the library's major version (IMPORT3DS_VERSION in CMakeLists.txt), which changes the SONAME"
  exit 1
fi
if ! abidiff "$baseline" "$work/built.abi" >"$work/added" 2>&1; then
  sed 's/^/   /' "$work/added"
  echo "PASS $soname: functions added, nothing changed (above); refresh the baseline with --update when they are released"
  exit 0
fi
echo "PASS $soname: the ABI is the baseline's"
