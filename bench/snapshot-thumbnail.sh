#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process cost of a 256x256 thumbnail of a 150 KB model against the floor of creating
# the same offscreen context and drawing one triangle, measured side by side in one run.
#   bench/snapshot-thumbnail.sh [BUILD_DIR] [RUNS]     (default build/release, 40)
# Prints both medians and their ratio; the target is a ratio of at most 1.3.
set -euo pipefail
build=${1:-build/release}
runs=${2:-40}
snapshot="$build/tools/snapshot/3ds-snapshot"
triangleExe="$build/bench/offscreen-triangle"
modelMaker="$build/bench/snapshot-bench-model"
for exe in "$snapshot" "$triangleExe" "$modelMaker"; do
  if [ ! -x "$exe" ]; then
    echo "missing $exe: build the tree first (cmake --build $build)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$modelMaker" "$work" >/dev/null
model="$work/bench-torus.3ds"
size=$(stat -c %s "$model")

thumbnail() { env -u DISPLAY "$snapshot" -s 256 "$model" "$work/thumb.png"; }
triangle() { env -u DISPLAY "$triangleExe" 256; }

# Nanoseconds of one run of the given function.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$1"
  end=$(date +%s%N)
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

for _ in 1 2 3; do thumbnail; triangle; done  # warm the page cache and LLVM's shared objects
: >"$work/thumb.ns"
: >"$work/triangle.ns"
# Interleaved, so that both see the same load on the machine.
for _ in $(seq 1 "$runs"); do
  elapsed thumbnail >>"$work/thumb.ns"
  elapsed triangle >>"$work/triangle.ns"
done
t=$(median <"$work/thumb.ns")
f=$(median <"$work/triangle.ns")
echo "model: $size bytes, $runs runs each, medians of whole-process wall time"
awk -v t="$t" -v f="$f" 'BEGIN {
  printf "thumbnail 256x256:          %.2f ms\n", t / 1e6
  printf "context + one triangle:     %.2f ms\n", f / 1e6
  printf "ratio:                      %.3f (target <= 1.3)\n", t / f
}'
if command -v hyperfine >/dev/null; then
  echo
  hyperfine --warmup 3 --runs "$runs" -N \
    "env -u DISPLAY $snapshot -s 256 $model $work/thumb.png" \
    "env -u DISPLAY $triangleExe 256"
fi
