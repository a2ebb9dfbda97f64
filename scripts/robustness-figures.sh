#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the import's peak memory and time on hostile files (nested chunks, lying lengths
# and counts, huge skips, many records) and the bitmap loader's on lying headers, each in a
# fresh process; then the time, peak resident size and outcome of `3ds-snapshot -s 256` on
# hostile thumbnail inputs of up to 64 MB (written by robustness_figures --thumbnail-cases),
# against the thumbnailer's promise: at most 2 s, a peak within its budget (the import's
# budget of tools/include/import_budget/import_budget.h plus 256 MiB for the program and its textures), exit
# status 0 with a whole picture or 1 with none. Builds the programs in the release preset,
# or in BUILD_DIR when it is set (an already configured build with the tests on). Run from
# anywhere; figures go to stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
else
  cmake --preset release >/dev/null
  build=build/release
fi
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --build "$build" --target robustness_figures -j "$jobs" >/dev/null
"$build/tests/robustness/robustness_figures" "${TMPDIR:-/tmp}"

if ! cmake --build "$build" --target 3ds-snapshot -j "$jobs" >/dev/null 2>&1; then
  echo "3ds-snapshot not built (needs OSMesa): no thumbnail figures"
  exit 0
fi
snapshot=$(cd "$build/tools/snapshot" && pwd)/3ds-snapshot
work=$(mktemp -d "${TMPDIR:-/tmp}/thumbnail-figures-XXXXXX")
trap 'rm -rf "$work"' EXIT
cases=$("$build/tests/robustness/robustness_figures" --thumbnail-cases "$work")

echo
printf '%-76s %10s %8s %10s %10s %6s %8s  %s\n' "thumbnail case (3ds-snapshot -s 256)" "file bytes" seconds \
  "peak KiB" "budget KiB" status picture verdict
while IFS=$'\t' read -r file name; do
  bytes=$(stat -c %s "$work/$file")
  # The import's budget: 64 x the file + 64 MiB, at most 256 MiB; the program's 256 MiB on top.
  import=$(( 64 * bytes + 64 * 1048576 ))
  (( import > 256 * 1048576 )) && import=$(( 256 * 1048576 ))
  budget=$(( (import + 256 * 1048576) / 1024 ))
  rm -f "$work/out.png"
  set +e
  /usr/bin/time -f '%e %M' -o "$work/time" "$snapshot" -s 256 "$work/$file" "$work/out.png" \
    >/dev/null 2>"$work/stderr"
  status=$?
  set -e
  # time puts a line about a non-zero status before the figures.
  read -r seconds peak < <(tail -1 "$work/time")
  picture=none
  [ -s "$work/out.png" ] && picture=$(file -b "$work/out.png" | grep -o '[0-9]* x [0-9]*' | tr -d ' ')
  leftovers=$(find "$work" -name '.out.png.*' | wc -l)
  verdict=kept
  if awk -v s="$seconds" 'BEGIN { exit !(s > 2.0) }' || (( peak > budget )) || (( leftovers > 0 )) ||
     { [ "$status" -eq 0 ] && [ "$picture" = none ]; } || { [ "$status" -eq 1 ] && [ "$picture" != none ]; } ||
     { [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; }; then
    verdict=BROKEN
  fi
  printf '%-76s %10s %8s %10s %10s %6s %8s  %s\n' "$name" "$bytes" "$seconds" "$peak" "$budget" "$status" \
    "$picture" "$verdict"
done <<<"$cases"
