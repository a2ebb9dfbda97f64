#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source, CMake and shell file names its licence in its first line, or in its
# second after a #! line. Prints the files that do not and the usual closing line.
set -uo pipefail
cd "$(dirname "$0")/../.."

missing=0
checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  if ! head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "no SPDX-License-Identifier line: $file"
    missing=$((missing + 1))
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.h.in' '*.cmake' '*.cmake.in' 'CMakeLists.txt' '*/CMakeLists.txt' \
  '*.sh' '*.pc.in' '*.py' '*.js' '*.mjs' .ci/run)
echo "== $checked files checked"
echo "$((checked > 0 && missing == 0 ? 1 : 0)) passed, $((checked > 0 && missing == 0 ? 0 : 1)) failed"
[ "$checked" -gt 0 ] && [ "$missing" -eq 0 ]
