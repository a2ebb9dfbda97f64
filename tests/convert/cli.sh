#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# 3ds-convert as a user runs it: exit statuses, usage errors, whole outputs, batches from a
# list on standard input with several jobs, the report's lines, repeated names, OBJ with its
# .mtl and textures, and the GNU parallel form the README shows.
# Usage: cli.sh CONVERT FIXTURES WORK_DIR
set -uo pipefail
convert=$1 fixtures=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$fixtures" in >list || exit 1
"$fixtures" in --hostile >hostile || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect STATUS COMMAND...: the command ends with STATUS.
expect() {
  local want=$1
  shift
  "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$want" ] || fail "'$*' ended with $got, not $want: $(head -c 300 err.txt)"
}

# Usage errors: status 2 and a line naming the problem.
expect 2 "$convert"
expect 2 "$convert" in/smoothing.3ds out.png
expect 2 "$convert" --to stl in/smoothing.3ds out.stl
expect 2 "$convert" --to obj in/smoothing.3ds out.glb
expect 2 "$convert" --out-dir o in/smoothing.3ds
expect 2 "$convert" -j 0 --to glb --out-dir o in/smoothing.3ds
expect 2 "$convert" --embed in/smoothing.3ds out.glb
expect 2 "$convert" --bogus in/smoothing.3ds out.glb
expect 0 "$convert" --help
grep -q -- '--files-from' out.txt || fail "--help does not list --files-from"
expect 0 "$convert" --version
grep -q '^3ds-convert ' out.txt || fail "--version does not name the program"

# One file, the format from the extension or --to.
expect 0 "$convert" in/smoothing.3ds one.glb
[ "$(head -c 4 one.glb)" = "glTF" ] || fail "one.glb is not a GLB file"
expect 0 "$convert" --to gltf in/texture_in_folder.3ds one
[ -s one ] && [ -s one.bin ] || fail "--to gltf without an extension wrote no document and buffer"
ls one-0-*.png >/dev/null 2>&1 || fail "the .gltf's texture is not beside it"

# A file that is not there, or not a 3DS file: status 1, a reason, no output at all.
expect 1 "$convert" in/absent.3ds absent.glb
[ ! -e absent.glb ] || fail "a failed conversion left absent.glb"
grep -q 'cannot be opened: No such file or directory' err.txt || fail "no reason for a missing input: $(cat err.txt)"
# A named pipe is refused by the import without waiting for a writer.
mkfifo in/pipe.3ds
expect 1 timeout 10 "$convert" in/pipe.3ds pipe.glb
grep -q 'is a named pipe, not a regular file' err.txt || fail "no reason for a named pipe: $(cat err.txt)"
[ ! -e pipe.glb ] || fail "a refused named pipe left pipe.glb"
rm in/pipe.3ds
while read -r file; do
  name=$(basename "$file" .3ds)
  "$convert" "$file" "h-$name.glb" >/dev/null 2>"h-$name.err"
  status=$?
  if [ $status = 0 ] || [ $status = 1 ]; then
    if [ -e "h-$name.glb" ]; then
      [ "$(head -c 4 "h-$name.glb")" = "glTF" ] || fail "$name: partial output"
    else
      [ -s "h-$name.err" ] || fail "$name: failed without a reason"
    fi
  else
    fail "$name: status $status"
  fi
done <hostile
ls .*.glb.* >/dev/null 2>&1 && fail "temporary files left behind"

# An existing output is replaced whole, or kept when the conversion fails.
echo keep >kept.glb
expect 1 "$convert" in/absent.3ds kept.glb
[ "$(cat kept.glb)" = keep ] || fail "a failed conversion touched an existing output"

# A batch from standard input with 4 jobs, one failing file, a report in input order.
{ cat list; echo in/absent.3ds; } >batch-list
expect 1 "$convert" --to glb --out-dir batch -j 4 --files-from - --report report.jsonl <batch-list
[ "$(ls batch/*.glb | wc -l)" = "$(wc -l <list)" ] || fail "the batch did not write one GLB per good input"
[ "$(wc -l <report.jsonl)" = "$(wc -l <batch-list)" ] || fail "the report has not one line per input"
node -e '
  const lines = require("fs").readFileSync("report.jsonl", "utf8").trim().split("\n").map(JSON.parse);
  const inputs = require("fs").readFileSync("batch-list", "utf8").trim().split("\n");
  const bad = [];
  lines.forEach((r, i) => {
    if (r.input !== inputs[i]) bad.push(`line ${i + 1} is ${r.input}, not ${inputs[i]}`);
    if (r.input.endsWith("absent.3ds") !== (r.status === "failed")) bad.push(`${r.input}: status ${r.status}`);
  });
  const missing = lines.find((r) => r.input.endsWith("texture_missing.3ds"));
  if (!missing.textures[0] || missing.textures[0].found !== null || missing.textures[0].tried.length === 0)
    bad.push("the missing texture is not reported with the places tried");
  if (!missing.dropped.some((d) => d.includes("nowhere.tga"))) bad.push("the missing texture is not listed as dropped");
  const folder = lines.find((r) => r.input.endsWith("texture_in_folder.3ds"));
  if (!folder.textures[0] || !/^Textures\//.test(folder.textures[0].found)) bad.push("the folder texture was not found in Textures/");
  const odd = lines.find((r) => r.input.endsWith("not_numbers.3ds"));
  if (!odd.approximated.some((a) => a.includes("not finite"))) bad.push("values that are not numbers are not reported");
  if (bad.length) { console.log(bad.join("\n")); process.exit(1); }
' || fail "report lines"

# The same name from two folders: NAME and NAME-2.
mkdir -p again
cp in/smoothing.3ds again/
expect 0 "$convert" --to glb --out-dir twice in/smoothing.3ds again/smoothing.3ds
[ -s twice/smoothing.glb ] && [ -s twice/smoothing-2.glb ] || fail "repeated names were not numbered"

# OBJ: objects, groups, normals, the .mtl and its PNG maps (here a BMP converted).
expect 0 "$convert" in/texture_by_case.3ds obj/crate.obj
grep -q '^o Crate' obj/crate.obj || fail "no o line"
grep -q '^usemtl Checker' obj/crate.obj || fail "no usemtl line"
[ "$(grep -c '^vn ' obj/crate.obj)" -gt 0 ] || fail "no vn lines"
grep -q '^mtllib crate.mtl' obj/crate.obj || fail "no mtllib line"
png=$(sed -n 's/^map_Kd \(.*\)/\1/p' obj/crate.mtl | awk '{print $NF}')
[ -n "$png" ] && [ "$(head -c 4 "obj/$png" | tail -c 3)" = "PNG" ] || fail "map_Kd does not point at a PNG beside the .mtl"
expect 0 "$convert" in/map_transformed.3ds obj/floor.obj
grep -q '^map_Kd -s 2 3 1 -o 0.25 0.5 0 ' obj/floor.mtl || fail "map_Kd has no -s/-o for the tiled map: $(grep map_Kd obj/floor.mtl)"

# OBJ has no node tree, cameras or lights: the report says what was left out.
expect 0 "$convert" --report obj/scene.jsonl in/keyframer.3ds obj/scene.obj
grep -q 'cameras (OBJ has none)' obj/scene.jsonl || fail "the OBJ report does not list the dropped cameras"

# The README's GNU parallel form: chunks of the list, one converter per chunk.
if command -v parallel >/dev/null; then
  parallel --will-cite --pipe -N 3 "$convert" --to glb --out-dir par -j 1 --files-from - <list
  [ "$(ls par/*.glb | wc -l)" = "$(wc -l <list)" ] || fail "GNU parallel did not convert every file"
else
  fail "GNU parallel is not installed"
fi

echo "3ds-convert command line: $failures failures"
[ $failures = 0 ]
