#!/bin/sh
# SPDX-License-Identifier: MIT
# Joins the importer's objects into one (ld -r), so that their calls to each other resolve
# inside it, and makes local every strong name of hidden visibility: the library's own
# functions and data. Weak names (inline functions and template instances, which a caller
# may hold copies of in COMDAT groups of the same name) stay as they are: localizing one
# that the final link drops in favour of the caller's copy would leave our references to a
# discarded section.
#
# usage: join_objects.sh LD OBJCOPY READELF OUTPUT OBJECT...
set -eu
ld=$1 objcopy=$2 readelf=$3 out=$4
shift 4
"$ld" -r -o "$out.all" "$@"
"$readelf" -sW "$out.all" | awk '$5 == "GLOBAL" && $6 == "HIDDEN" && $7 != "UND" { print $8 }' | sort -u >"$out.local"
"$objcopy" --localize-symbols="$out.local" "$out.all" "$out"
rm -f "$out.all" "$out.local"
