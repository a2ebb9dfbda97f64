#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures how fast `3ds-inspect json` streams a large model's document.
# Usage: bench/inspect-json.sh [BUILD_DIR] [MEGABYTES]   (default build/release, 50)
# The build must have V3DS_BUILD_BENCH=ON (the release preset has it).
set -euo pipefail
build=${1:-build/release}
megabytes=${2:-50}
tool=$build/tools/inspect/3ds-inspect
maker=$build/bench/inspect-big-scene
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$maker" "$work/big.3ds" "$megabytes"
in_bytes=$(stat -c %s "$work/big.3ds")
out_bytes=$("$tool" json "$work/big.3ds" | wc -c)

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# Best of three wall-clock runs, in seconds.
best() {
  local best_s=""
  for _ in 1 2 3; do
    local start=$EPOCHREALTIME
    bash -c "$1"
    local s
    s=$(calc "$EPOCHREALTIME - $start")
    if [ -z "$best_s" ] || [ "$(calc "$s < $best_s")" = 1.000000 ]; then best_s=$s; fi
  done
  echo "$best_s"
}

import_s=$(best "'$tool' summary '$work/big.3ds' > /dev/null")
null_s=$(best "'$tool' json '$work/big.3ds' > /dev/null")
pipe_s=$(best "'$tool' json '$work/big.3ds' | cat > /dev/null")

report() {
  printf '%-34s %7.3f s  %7.1f MB/s of JSON, %6.1f MB/s of input\n' "$1" "$2" \
    "$(calc "$out_bytes / $2 / 1e6")" "$(calc "$in_bytes / $2 / 1e6")"
}
printf 'input %.1f MB, JSON document %.1f MB\n' "$(calc "$in_bytes / 1e6")" "$(calc "$out_bytes / 1e6")"
printf '%-34s %7.3f s\n' "import only (summary)" "$import_s"
report "json > /dev/null" "$null_s"
report "json | cat > /dev/null" "$pipe_s"
write_s=$(calc "$pipe_s - $import_s")
printf '%-34s %7.3f s  %7.1f MB/s of JSON\n' "writing alone (pipe minus import)" "$write_s" \
  "$(calc "$out_bytes / $write_s / 1e6")"
