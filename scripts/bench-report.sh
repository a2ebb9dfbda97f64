#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the benchmarks with repetitions, randomly interleaved so that each target and its
# floor share the machine's state, and prints every target as a ratio of medians with
# PASS or MISS. Needs jq.
#
#   scripts/bench-report.sh [build-dir]     (default build/release; built when missing)
#   V3DS_BENCH_REPS=9 scripts/bench-report.sh
#
# The JSON and text outputs stay in <build-dir>/bench-results.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
reps=${V3DS_BENCH_REPS:-7}
out=$build/bench-results
bins="bench_import bench_alloc bench_normals bench_bitmap bench_render"

if [ ! -x "$build/bench/bench_import" ]; then
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
  else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DV3DS_BUILD_BENCH=ON >/dev/null
  fi
fi
targets=""
for b in $bins; do targets="$targets --target $b"; done
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" $targets >/dev/null
mkdir -p "$out"

run() {  # binary, filter
  echo "running $1 ($reps repetitions)" >&2
  "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$1.json" --benchmark_out_format=json >"$out/$1.txt" 2>&1
}
run bench_import '^((import|rawread)/(fifty|fifty_textured|fifty_plain|limit|tiny|s3d:(cube|sphere|xyz|wtf)\.3ds)|stdio_open_read_close/tiny|(touch|zero|populate)_fresh/.*|touch_fresh_huge/.*)$'
run bench_normals '^(normals|gather_corners)/'
run bench_bitmap '.'
have_render=0
if [ -x "$build/bench/bench_render" ]; then run bench_render '.'; have_render=1; fi
"$build/bench/bench_alloc" >"$out/bench_alloc.txt" 2>&1 || true

# Median wall time of one benchmark, in nanoseconds.
median() {  # json, name
  jq -r --arg n "$2" '
    .benchmarks[] | select(.run_name == $n and .aggregate_name == "median")
    | .real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])' "$1"
}
counter() {  # json, name, counter
  jq -r --arg n "$2" --arg c "$3" '
    .benchmarks[] | select(.run_name == $n and .aggregate_name == "median") | .[$c]' "$1"
}

pass=0
miss=0
verdict() {  # label, value, limit, detail
  local v
  v=$(awk -v a="$2" -v b="$3" 'BEGIN { print (a <= b) ? "PASS" : "MISS" }')
  if [ "$v" = PASS ]; then pass=$((pass + 1)); else miss=$((miss + 1)); fi
  printf '%-52s %8.3f  limit %-6s %s   %s\n' "$1" "$2" "$3" "$v" "$4"
}
ratio() {  # json, a, b
  awk -v a="$(median "$1" "$2")" -v b="$(median "$1" "$3")" 'BEGIN { printf "%.4f", a / b }'
}
ms() { awk -v t="$1" 'BEGIN { printf "%.3f ms", t / 1e6 }'; }
us() { awk -v t="$1" 'BEGIN { printf "%.2f us", t / 1e3 }'; }

I=$out/bench_import.json N=$out/bench_normals.json B=$out/bench_bitmap.json R=$out/bench_render.json

echo
echo "== targets (ratios of medians over $reps interleaved repetitions)"
verdict "import 50x65535 textured file (98 MB) / raw read" "$(ratio "$I" import/fifty_textured rawread/fifty_textured)" 2 \
  "$(ms "$(median "$I" import/fifty_textured)") vs $(ms "$(median "$I" rawread/fifty_textured)")"
verdict "import 50x65535 file, no texture coords / raw read" "$(ratio "$I" import/fifty_plain rawread/fifty_plain)" 1.6 \
  "$(ms "$(median "$I" import/fifty_plain)") vs $(ms "$(median "$I" rawread/fifty_plain)")"
verdict "import 50x65535 file / one-fread raw read" "$(ratio "$I" import/fifty rawread/fifty)" 1.6 \
  "$(ms "$(median "$I" import/fifty)") vs $(ms "$(median "$I" rawread/fifty)")"
# No target: a file of a few megabytes, whose raw read does not pay the page faults of a
# fresh 100 MB block as the fifty-object file's does.
printf '%-52s %8.3f  (no target)   %s\n' "import one 65535-face object / one-fread raw read" \
  "$(ratio "$I" import/limit rawread/limit)" "$(ms "$(median "$I" import/limit)") vs $(ms "$(median "$I" rawread/limit)")"
# Where the large imports' time goes: every fresh 4 KiB page costs a fault, the raw read's
# buffer and the model's arrays alike.
faults() { counter "$I" "$1" faults; }
perMiB() { awk -v t="$(median "$I" "$1")" 'BEGIN { printf "%.4f", t / 1e6 / 96 }'; }
printf '%-52s %8.3f  ms/MiB        memset of fresh memory %s ms/MiB\n' "page faults: fresh memory, one write per page" \
  "$(perMiB touch_fresh/96)" "$(perMiB zero_fresh/96)"
printf '%-52s %8.3f  ms/MiB        2 MiB pages: %s ms/MiB\n' "page faults: pages faulted in at once, then written" \
  "$(perMiB populate_fresh/96)" "$(perMiB touch_fresh_huge/96)"
for f in fifty_textured fifty_plain fifty; do
  printf '%-52s %8.0f  faults        raw read %.0f\n' "page faults per import of $f" "$(faults import/$f)" "$(faults rawread/$f)"
done
# The fixed cost of an import on small real files: the sum of the medians over four s3d-data
# files of 544 bytes to 0.9 MB (no target: compared before and after a change).
s3d=$(jq -r '[.benchmarks[] | select(.aggregate_name == "median" and (.run_name | startswith("import/s3d:")))
  | .real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])] | "\(length) \(add // 0)"' "$I")
s3draw=$(jq -r '[.benchmarks[] | select(.aggregate_name == "median" and (.run_name | startswith("rawread/s3d:")))
  | .real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])] | add // 0' "$I")
if [ "${s3d%% *}" != 0 ]; then
  printf '%-52s %8.3f  (no target)   %s\n' "import 4 s3d-data files, sum / sum of raw reads" \
    "$(awk -v a="${s3d#* }" -v b="$s3draw" 'BEGIN { printf "%.4f", a / b }')" \
    "$(us "${s3d#* }") over ${s3d%% *} files vs $(us "$s3draw"); cube.3ds $(us "$(median "$I" import/s3d:cube.3ds)")"
fi
verdict "import tiny file / stdio open+read+close" "$(ratio "$I" import/tiny stdio_open_read_close/tiny)" 3 \
  "$(us "$(median "$I" import/tiny)") vs $(us "$(median "$I" stdio_open_read_close/tiny)")"
verdict "normals 65535v/65535f / corner gather pass" "$(ratio "$N" normals/65535 gather_corners/65535)" 4 \
  "$(ms "$(median "$N" normals/65535)") vs $(ms "$(median "$N" gather_corners/65535)")"
perface=""
for f in 1024 8192 65535; do
  perface="$perface $(awk -v t="$(median "$N" normals/$f)" -v n="$f" 'BEGIN { printf "%.3f", t / n }')"
done
# shellcheck disable=SC2086
spread=$(printf '%s\n' $perface | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.4f", hi / lo }')
verdict "normals ns/face, slowest / fastest of 1k 8k 65k" "$spread" 1.5 "ns/face:$perface"
for b in rgb24 rle8; do
  verdict "bitmap decode $b 2048x2048 / memcpy of its pixels" "$(ratio "$B" decode/$b memcpy_pixels/2048x2048)" 3 \
    "$(ms "$(median "$B" decode/$b)") vs $(ms "$(median "$B" memcpy_pixels/2048x2048)")"
done
if [ "$have_render" = 1 ]; then
  for k in colored textured white; do
    verdict "renderModel $k / replay of its GL calls" "$(ratio "$R" render_model/$k gl_call_floor/$k)" 1.25 \
      "$(awk -v t="$(median "$R" render_model/$k)" 'BEGIN { printf "%.2f ns/triangle", t / 65535 }'), $(counter "$R" render_model/$k gl_calls_per_triangle) calls/triangle"
  done
else
  echo "renderModel: bench_render not built (needs the viewer and its tests)"
fi
while read -r _ check value limit result; do
  if [ "$result" = PASS ]; then pass=$((pass + 1)); else miss=$((miss + 1)); fi
  printf '%-52s %8s  limit %-6s %s   %s\n' "import allocations: $check" "$value" "$limit" "$result" "see $out/bench_alloc.txt"
done < <(grep '^RESULT' "$out/bench_alloc.txt")

echo
echo "targets: $pass PASS, $miss MISS"
