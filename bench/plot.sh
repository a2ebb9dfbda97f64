#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plots import time against file size for every benchmark input (the generated files and,
# when installed, the real files of Debian's s3d-data), with the one-fread raw read of the
# same file beside it, into docs/images/import-vs-size.png. Needs gnuplot and jq.
#
#   bench/plot.sh [build-dir]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
out=$build/bench-results
png=docs/images/import-vs-size.png
command -v gnuplot >/dev/null || { echo "gnuplot is not installed (Debian package gnuplot-nox)" >&2; exit 1; }

[ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_import >/dev/null
mkdir -p "$out" docs/images

"$build/bench/bench_import" --benchmark_filter='^(import|rawread)/' --benchmark_repetitions=3 \
  --benchmark_min_time=0.05 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/plot.json" --benchmark_out_format=json >"$out/plot.txt" 2>&1

# One line per file: bytes, import ms, raw read ms, label.
jq -r '
  [.benchmarks[] | select(.aggregate_name == "median")
   | {kind: (.run_name | split("/")[0]), file: (.run_name | split("/")[1]), bytes: .file_bytes,
      ms: (.real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit]))}]
  | group_by(.file)[]
  | {file: .[0].file, bytes: .[0].bytes,
     import: (map(select(.kind == "import"))[0].ms), raw: (map(select(.kind == "rawread"))[0].ms)}
  | "\(.bytes) \(.import) \(.raw) \(.file | sub("^s3d:"; "") | sub("\\.3ds$"; ""))"' "$out/plot.json" \
  | sort -g >"$out/import-vs-size.dat"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
gnuplot <<GNUPLOT
set terminal pngcairo size 960,640 font "sans,11"
set output "$png"
set title "Import time against file size (file in the page cache; $(nproc) x $cpu)"
set xlabel "file size (bytes)"
set ylabel "time per file (ms)"
set logscale xy
set format x "10^{%L}"
set format y "10^{%L}"
set grid
set key top left
plot "$out/import-vs-size.dat" using 1:2 with points pt 7 ps 1.2 lc rgb "#1f77b4" title "importFile (normals included)", \
     "" using 1:3 with points pt 6 ps 1.2 lc rgb "#ff7f0e" title "one fread into fresh memory", \
     "" using 1:(\$1 > 1e6 ? \$2 : 1/0):4 with labels offset 0,1.2 font "sans,9" notitle
GNUPLOT
echo "wrote $png from $out/import-vs-size.dat"
