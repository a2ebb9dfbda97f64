#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts the generated fixtures, the hostile ones and the real-world files to .glb, .gltf
# and .gltf with data URIs, and runs the Khronos glTF validator on every output: no error,
# and no warning outside allowed-messages.txt.
# Usage: validate.sh CONVERT FIXTURES VALIDATOR_DIR WORK_DIR [REAL_WORLD_DIR]
set -euo pipefail
convert=$1 fixtures=$2 validator=$3 work=$4 real=${5:-}
rm -rf "$work"
mkdir -p "$work"

# The validator, installed into the build tree from the committed lock file.
modules=$work/../convert-validator
if [ ! -f "$modules/node_modules/gltf-validator/package.json" ]; then
  if ! command -v npm >/dev/null; then
    echo "validate.sh: npm is needed to install the glTF validator" >&2
    exit 1
  fi
  mkdir -p "$modules"
  cp "$validator/package.json" "$validator/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi

"$fixtures" "$work/in" >"$work/list"
"$fixtures" "$work/in" --hostile >"$work/hostile"
if [ -n "$real" ] && [ -d "$real" ]; then
  find "$real" -maxdepth 1 -name '*.3ds' | sort >>"$work/list"
fi
for format in glb gltf; do
  "$convert" --to $format --out-dir "$work/$format" --files-from "$work/list"
done
mkdir -p "$work/embed"
while read -r file; do
  "$convert" --embed "$file" "$work/embed/$(basename "$file" .3ds).gltf"
done <"$work/list"
# Hostile inputs give a valid file or a clear error, never a partial file.
"$convert" --to glb --out-dir "$work/hostile-out" --files-from "$work/hostile" 2>"$work/hostile-errors" || true
VALIDATOR_MODULES=$modules node "$validator/validate.mjs" "$work"/glb/*.glb "$work"/gltf/*.gltf "$work"/embed/*.gltf \
  $(find "$work/hostile-out" -name '*.glb' 2>/dev/null)
