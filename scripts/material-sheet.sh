#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The before/after contact sheet of docs/images/materials-before-after.png: each model drawn
# by a 3ds-snapshot without material details (BEFORE) and by this build's (AFTER), side by
# side. The models: the twelve gl-117 models whose maps are tiled or shifted (Debian
# package gl-117-data), the material fixtures' glass cube and shiny sphere, s3d's
# see-through abs.3ds (s3d-data), and two gl-117 models with highlights. Needs ImageMagick's
# montage and the DejaVu fonts.
#
#   scripts/material-sheet.sh BEFORE_SNAPSHOT AFTER_BUILD_DIR OUT.png
set -euo pipefail
before=$1 build=$2 out=$3
after=$build/tools/snapshot/3ds-snapshot
fixtures=$build/tools/material-fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gl117=/usr/share/games/gl-117/models
s3d=/usr/share/s3d/objs
mkdir -p "$work/fixtures" "$work/before" "$work/after"
"$fixtures" "$work/fixtures" >/dev/null
models=()
for name in egg gl-14 gl-14b gl-14c gl-14d gl-15 gl-16 gl-21 gl-21b gl-50 house1 wall radar pickup1; do
  models+=("$gl117/$name.3ds")
done
models+=("$work/fixtures/glass-cube.3ds" "$s3d/abs.3ds" "$work/fixtures/sphere-shiny.3ds")
for m in "${models[@]}"; do [ -f "$m" ] || { echo "missing $m" >&2; exit 1; }; done

"$before" model --size 200x200 --background grey --out-dir "$work/before" "${models[@]}" 2>/dev/null
"$after" model --size 200x200 --background grey --out-dir "$work/after" "${models[@]}" 2>/dev/null
tiles=()
for m in "${models[@]}"; do
  n=$(basename "$m" .3ds)
  montage -font DejaVu-Sans -pointsize 13 -label "$n before" "$work/before/$n.png" \
    -label "$n after" "$work/after/$n.png" -tile 2x1 -geometry +2+2 -background '#303030' \
    -fill white "$work/pair-$n.png"
  tiles+=("$work/pair-$n.png")
done
montage "${tiles[@]}" -tile 3x -geometry +6+6 -background '#303030' "$out"
echo "wrote $out (${#models[@]} models)"
