#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Wall time of one 3ds-snapshot batch of thumbnails of Debian's s3d-data files, with -j 1
# and with one worker per core, measured interleaved; prints the medians and the ratio of
# -j 1 to the last -j (target: at least 6), the machine's load, and the one-file floor (a
# process that makes its context and draws one file) that no -j can go below.
#   bench/snapshot-batch.sh [BUILD_DIR] [RUNS] [COPIES]
# (default build/release, 9 runs, 1 copy). COPIES > 1 lists every file that many times,
# to show how the ratio grows once the per-file work outweighs the floor. JOBS="1 2 4 8"
# measures those -j instead of 1 and the core count; V3DS_REAL_WORLD_3DS=DIR takes the
# .3ds files of DIR instead of s3d-data's (the bench's big models, for example).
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
read -r -a jobs <<<"${JOBS:-1 $cores}"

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

for j in "${jobs[@]}"; do batch "$j" warm; done
one
for j in "${jobs[@]}"; do : >"$work/j$j"; done
: >"$work/one"
for i in $(seq 1 "$runs"); do
  for j in "${jobs[@]}"; do elapsed batch "$j" "$i" >>"$work/j$j"; done
  elapsed one >>"$work/one"
done
floor=$(median <"$work/one")
echo "${#files[@]} files ($copies x $(ls "$src"/*.3ds | wc -l) from $src), -s 256, $runs runs each, medians"
first=$(median <"$work/j${jobs[0]}")
for j in "${jobs[@]}"; do
  awk -v t="$(median <"$work/j$j")" -v j="$j" 'BEGIN { printf "-j %-3s %15.1f ms\n", j, t / 1e6 }'
done
last=$(median <"$work/j${jobs[${#jobs[@]}-1]}")
awk -v a="$first" -v b="$last" -v f="$floor" -v j0="${jobs[0]}" -v j1="${jobs[${#jobs[@]}-1]}" 'BEGIN {
  printf "ratio -j %s / -j %s: %8.2f (target >= 6 for 1 against all cores)\n", j0, j1, a / b
  printf "one file (the floor): %8.1f ms\n", f / 1e6
}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
