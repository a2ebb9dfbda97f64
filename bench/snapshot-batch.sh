#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Wall time of one 3ds-snapshot batch of thumbnails of Debian's s3d-data files, with -j 1
# and with one worker per core, measured interleaved; prints both medians and their ratio
# (target: at least 6), the machine's load, and the one-file floor (a process that makes
# its context and draws one file) that no -j can go below.
#   bench/snapshot-batch.sh [BUILD_DIR] [RUNS] [COPIES]
# (default build/release, 9 runs, 1 copy). COPIES > 1 lists every file that many times,
# to show how the ratio grows once the per-file work outweighs the floor.
set -euo pipefail
build=${1:-build/release}
runs=${2:-9}
copies=${3:-1}
exe="$build/tools/snapshot/3ds-snapshot"
src=${V3DS_REAL_WORLD_3DS:-/usr/share/s3d/objs}
[ -x "$exe" ] || { echo "missing $exe: build the tree first" >&2; exit 2; }
compgen -G "$src/*.3ds" >/dev/null || { echo "no .3ds files in $src (install s3d-data)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
for c in $(seq 1 "$copies"); do
  mkdir -p "$work/in/$c"
  for f in "$src"/*.3ds; do
    ln -s "$f" "$work/in/$c/$(basename "$f")"
    files+=("$work/in/$c/$(basename "$f")")
  done
done
cores=$(nproc)

batch() { env -u DISPLAY "$exe" -s 256 -j "$1" --out-dir "$work/out-$1-$2" "${files[@]}"; }
one() { env -u DISPLAY "$exe" -s 256 "${files[0]}" "$work/one.png"; }
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

batch 1 warm; batch "$cores" warm; one
: >"$work/j1"; : >"$work/jn"; : >"$work/one"
for i in $(seq 1 "$runs"); do
  elapsed batch 1 "$i" >>"$work/j1"
  elapsed batch "$cores" "$i" >>"$work/jn"
  elapsed one >>"$work/one"
done
j1=$(median <"$work/j1")
jn=$(median <"$work/jn")
floor=$(median <"$work/one")
echo "${#files[@]} files ($copies x $(ls "$src"/*.3ds | wc -l) from $src), -s 256, $runs runs each, medians"
awk -v a="$j1" -v b="$jn" -v c="$cores" -v f="$floor" 'BEGIN {
  printf "-j 1:                  %8.1f ms\n", a / 1e6
  printf "-j %-2d:                 %8.1f ms\n", c, b / 1e6
  printf "ratio:                 %8.2f (target >= 6)\n", a / b
  printf "one file (the floor):  %8.1f ms\n", f / 1e6
}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
