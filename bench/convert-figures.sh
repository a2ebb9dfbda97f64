#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# 3ds-convert's speed and memory targets, measured side by side in one run:
#   1. the 98 MB textured 50-object file to GLB, against importing it and writing the
#      output's bytes once (the floor): at most 2.5 x the floor's time;
#   2. the same conversion against the general-purpose converter (`assimp export`, Debian's
#      assimp-utils, when installed): at least 20 x faster;
#   3. peak memory at most the model plus the output plus 64 MiB (the model: the floor's peak
#      less the output buffer);
#   4. a batch of 490 files with -j 15 against -j 1: at least 5 x faster.
# Usage: bench/convert-figures.sh [BUILD_DIR] [RUNS]   (default build/release, 5 runs; medians)
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
convert=$build/tools/convert/3ds-convert
helper=$build/bench/convert-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/in"
"$helper" inputs "$work/in" >"$work/inputs"
big=$(awk '$1 == "fifty_textured" {print $2}' "$work/inputs")

# measure NAME COMMAND...: wall seconds and peak resident KiB of one run, appended to NAME.
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/t" "$@" >/dev/null 2>&1
  cat "$work/t" >>"$work/$name"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

"$convert" "$big" "$work/out.glb"
bytes=$(stat -c %s "$work/out.glb")
haveAssimp=0
command -v assimp >/dev/null && haveAssimp=1
for r in $(seq "$runs"); do
  measure convert "$convert" "$big" "$work/out.glb"
  measure floor "$helper" floor "$big" "$bytes" "$work/floor.bin"
  [ $haveAssimp = 1 ] && [ "$r" -le 2 ] && measure assimp assimp export "$big" "$work/assimp.glb"
done
convertTime=$(cut -d' ' -f1 "$work/convert" | median)
floorTime=$(cut -d' ' -f1 "$work/floor" | median)
convertPeak=$(cut -d' ' -f2 "$work/convert" | median)
floorPeak=$(cut -d' ' -f2 "$work/floor" | median)

verdict() { awk -v a="$1" -v b="$2" 'BEGIN {print (a <= b) ? "PASS" : "MISS"}'; }
echo "input: fifty_textured, $(stat -c %s "$big") bytes; GLB output $bytes bytes; medians of $runs runs"
ratio=$(awk -v a="$convertTime" -v b="$floorTime" 'BEGIN {printf "%.2f", a / b}')
echo "time: convert ${convertTime} s, floor (import + write the output once) ${floorTime} s: ${ratio} x (limit 2.5) $(verdict "$ratio" 2.5)"
# The floor's peak holds the model and a 4 MiB write buffer (and the program's own pages).
model=$(( floorPeak - 4096 ))
limit=$(( model + bytes / 1024 + 65536 ))
echo "memory: convert peak ${convertPeak} KiB, model ${model} KiB + output $(( bytes / 1024 )) KiB + 64 MiB = ${limit} KiB $(verdict "$convertPeak" "$limit")"
if [ $haveAssimp = 1 ]; then
  assimpTime=$(cut -d' ' -f1 "$work/assimp" | median)
  assimpPeak=$(cut -d' ' -f2 "$work/assimp" | median)
  speedup=$(awk -v a="$assimpTime" -v b="$convertTime" 'BEGIN {printf "%.1f", a / b}')
  echo "general-purpose converter: ${assimpTime} s, peak ${assimpPeak} KiB: 3ds-convert ${speedup} x faster (at least 20) $(verdict 20 "$speedup")"
else
  echo "general-purpose converter: not installed (apt-get install assimp-utils), not compared"
fi

# 490 files: the generated small models and the real-world ones, copied under distinct names.
mkdir -p "$work/batch"
sources=$(awk '$1 != "fifty" && $1 != "fifty_textured" && $1 != "fifty_plain" {print $2}' "$work/inputs")
[ -d /usr/share/s3d/objs ] && sources="$sources $(ls /usr/share/s3d/objs/*.3ds)"
n=0
while [ $n -lt 490 ]; do
  for f in $sources; do
    [ $n -lt 490 ] || break
    cp "$f" "$work/batch/f$n.3ds"
    n=$((n + 1))
  done
done
ls "$work"/batch/*.3ds >"$work/list"
cores=$(nproc)
jobs=$(( cores < 15 ? cores : 15 ))
for r in $(seq "$runs"); do
  measure one "$convert" --to glb --out-dir "$work/b1" -j 1 --files-from "$work/list"
  measure many "$convert" --to glb --out-dir "$work/bn" -j "$jobs" --files-from "$work/list"
done
one=$(cut -d' ' -f1 "$work/one" | median)
many=$(cut -d' ' -f1 "$work/many" | median)
speedup=$(awk -v a="$one" -v b="$many" 'BEGIN {printf "%.1f", a / b}')
echo "batch: 490 files ($(cat "$work/list" | xargs du -cb | tail -1 | cut -f1) bytes), -j 1 ${one} s, -j ${jobs} ${many} s: ${speedup} x (at least 5) $(verdict 5 "$speedup")"
