#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes what `3ds-inspect log|json|tree|summary` prints for every 3DS file this tree can
# reach, one file per input and mode, so that the outputs of two trees (two commits) can be
# compared byte for byte with `diff -r`:
#
#   scripts/compare-outputs.sh DIR
#
# Inputs: the sample models (tools/samples); the test fixtures: the .3ds files under tests/,
# the files of fuzz/regressions/import/ and the files the inspector tests build in code
# (tests/inspect/fixtures.cpp, written out by a small program compiled here); the import
# seed corpus that fuzz_seeds writes; the .3ds files of Debian's s3d-data package (S3D_DIR,
# default its install folder). Every tool runs in the input's own folder
# on the bare file name, so that the outputs do not carry the path of the tree.
#
# DIR/<group>/<file>.<mode> holds the standard output; DIR/<group>/<file>.<mode>.status the
# exit status and the standard error. Builds what it runs first: 3ds-inspect and the samples
# with the release preset, fuzz_seeds with the fuzz preset (clang).
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd) || { echo "cannot create $1" >&2; exit 1; }
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
jobs=${JOBS:-6}
s3d=${S3D_DIR:-/usr/share/s3d/objs}

inspect=$root/build/release/tools/inspect/3ds-inspect
samples=$root/build/release/samples
seedsTool=$root/build/fuzz/fuzz/fuzz_seeds
writers=$root/build/release/tools/libwriters3ds.a
# build PRESET TARGET...: configures once, then brings the targets up to date.
build() {
  local preset=$1
  shift
  { [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset"; } >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" --target "$@" >/dev/null ||
    { echo "cannot build $* (preset $preset)" >&2; exit 1; }
}
build release 3ds-inspect samples writers3ds
build fuzz fuzz_seeds

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
"$seedsTool" "$scratch/seeds" >/dev/null || { echo "fuzz_seeds failed" >&2; exit 1; }

# The inspector tests' fixtures as files: sample.3ds and one file per hostile case.
mkdir -p "$scratch/inspect-fixtures"
cat >"$scratch/write_fixtures.cpp" <<'EOF'
#include <cstdio>
#include <string>

#include "fixtures.h"

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int main(int, char** argv) {
    const std::string dir = argv[1];
    bool ok = save(dir + "/sample.3ds", writeScene(sampleScene()));
    int n = 0;
    for (const NamedFile& h : hostileFiles()) ok = save(dir + "/hostile-" + std::to_string(n++) + ".3ds", h.bytes) && ok;
    return ok ? 0 : 1;
}
EOF
if ! { c++ -std=c++17 -O1 -I tests/inspect -I tools/include -I import/include -I import -o "$scratch/write_fixtures" \
         "$scratch/write_fixtures.cpp" tests/inspect/fixtures.cpp "$writers" 2>"$scratch/cc.log" &&
       "$scratch/write_fixtures" "$scratch/inspect-fixtures"; }; then
  echo "the inspector tests' fixtures were not written:" >&2
  cat "$scratch/cc.log" >&2
fi

# inspectFile GROUP PATH: the four outputs of one file.
inspectFile() {
  local group=$1 path=$2 name mode
  name=$(basename "$path")
  mkdir -p "$out/$group"
  for mode in log json tree summary; do
    (cd "$(dirname "$path")" && "$inspect" "$mode" "$name" >"$out/$group/$name.$mode" 2>"$scratch/stderr"
     echo "exit $?" >"$out/$group/$name.$mode.status"
     cat "$scratch/stderr" >>"$out/$group/$name.$mode.status")
  done
}

count=0
for f in "$samples"/*.3ds; do inspectFile samples "$f"; count=$((count + 1)); done
for f in "$scratch"/seeds/import/*; do inspectFile seeds "$f"; count=$((count + 1)); done
for f in "$scratch"/inspect-fixtures/*.3ds; do
  [ -f "$f" ] && { inspectFile fixtures/inspect "$f"; count=$((count + 1)); }
done
while IFS= read -r f; do
  [ -f "$f" ] || continue
  inspectFile "fixtures/$(dirname "$f")" "$root/$f"
  count=$((count + 1))
done < <(git ls-files -- fuzz/regressions/import tests | grep -i -e '^fuzz/' -e '\.3ds$' | grep -v '/\.')
if [ -d "$s3d" ]; then
  for f in "$s3d"/*.3ds; do [ -f "$f" ] && { inspectFile s3d "$f"; count=$((count + 1)); }; done
else
  echo "no s3d-data files in $s3d" >&2
fi
echo "compare-outputs: $count files, 4 outputs each, in $out"
