#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# docs/images/convert-blender.png: for each model, our own picture of the 3DS file
# (3ds-snapshot) beside Blender's picture of the GLB that 3ds-convert wrote from it.
# Needs Debian's blender, python3-numpy, imagemagick and fonts-dejavu-core.
# Usage: side-by-side.sh BUILD_DIR OUT.png FILE.3ds...
set -euo pipefail
build=$1 out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tiles=()
for file in "$@"; do
  name=$(basename "$file" .3ds)
  "$build/tools/snapshot/3ds-snapshot" model --size 256x256 "$file" "$work/$name-ours.png"
  "$build/tools/convert/3ds-convert" "$file" "$work/$name.glb"
  blender -b --factory-startup --python "$here/blender_render.py" -- "$work/$name.glb" "$work/$name-blender.png" 256 \
    >"$work/$name-blender.log" 2>&1
  tiles+=(-label "$name.3ds: 3ds-snapshot" "$work/$name-ours.png" -label "$name.glb: Blender" "$work/$name-blender.png")
done
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
montage -background '#808080' -fill white -font "$font" -pointsize 14 "${tiles[@]}" -tile 2x -geometry +6+6 "$out"
