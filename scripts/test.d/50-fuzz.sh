#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (preset fuzz, clang), writes their seed corpora and runs each
# fuzzer for a bounded time, all at once (the wall time is about one fuzzer's). Any crash, leak, timeout or out-of-memory fails.
# FUZZ_SECONDS (default 75) sets the time per fuzzer. Run from the repository root.
set -uo pipefail
cd "$(dirname "$0")/../.."

seconds=${FUZZ_SECONDS:-75}
build=build/fuzz
work=$build/fuzz-ci
passed=0
failed=0
step() {  # step NAME STATUS
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); echo "PASS $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)"
status=$?
step "build the fuzz preset" $status
if [ $status -ne 0 ]; then
  echo "$passed passed, $failed failed"
  exit 1
fi

rm -rf "$work/seeds" "$work/artifacts"
mkdir -p "$work/artifacts"
"$build/fuzz/fuzz_seeds" "$work/seeds" --import-from "$build/samples" &&
  "$build/fuzz/fuzz_texture_seeds" "$work/seeds"
step "write the seed corpora" $?

# fuzz TARGET DICT MAX_LEN: in fork mode timeouts and out-of-memory are ignored unless asked.
fuzz() {
  local target=$1 dict=$2 maxLen=$3
  local seeds=$work/seeds/$target
  [ -d "$seeds" ] || seeds=$work/seeds/import  # the converter starts from the importer's seeds
  mkdir -p "$work/corpus-$target"
  "$build/fuzz/fuzz_$target" "$work/corpus-$target" "$seeds" \
    -dict="fuzz/$dict" -max_len="$maxLen" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -timeout=10 -fork=2 -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -artifact_prefix="$work/artifacts/$target-" -print_final_stats=1 >"$work/$target.log" 2>&1
}

# target dict max_len
targets=(
  "import import.dict 16384"
  "bitmap bitmap.dict 8192"
  "texture texture.dict 16384"
  "sgi sgi.dict 8192"
  "convert import.dict 16384"
)
pids=()
for t in "${targets[@]}"; do
  # shellcheck disable=SC2086
  fuzz $t &
  pids+=($!)
done
statuses=()
for pid in "${pids[@]}"; do
  wait "$pid"
  statuses+=($?)
done

anyFailed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]%% *}
  echo "== fuzz_$target: $(grep -E '^#[0-9]+' "$work/$target.log" | tail -1)"
  step "fuzz_$target for ${seconds}s" "${statuses[$i]}"
  if [ "${statuses[$i]}" -ne 0 ]; then
    anyFailed=1
    grep -E 'ERROR|SUMMARY|Test unit written|fuzz_[a-z]+:' "$work/$target.log" | head -20
  fi
done
if [ $anyFailed -ne 0 ]; then
  ls -l "$work/artifacts"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
