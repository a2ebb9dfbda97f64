#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the viewer's frame FRAME with 3ds-snapshot in the samples directory and compares
# it with its golden picture.
#   check-golden.sh SNAPSHOT PNG_COMPARE SAMPLES_DIR GOLDEN OUT FRAME TOLERANCE MAX_DIFFERING
set -euo pipefail
snapshot=$1 compare=$2 samples=$3 golden=$4 out=$5 frame=$6 tolerance=$7 max=$8
(cd "$samples" && env -u DISPLAY "$snapshot" scene --frame "$frame" "$out")
"$compare" "$golden" "$out" --tolerance "$tolerance" --max-differing "$max" --diff "${out%.png}-diff.png"
