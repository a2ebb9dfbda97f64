#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source, CMake and shell file names its licence in its first line, or in its
# second after a #! line. Prints the files that do not and the usual closing line. The files
# are git's in a checkout; in a tree without git (an unpacked archive, or a machine without
# the git program) every such file below the tree but the build folders and npm's modules.
set -uo pipefail
cd "$(dirname "$0")/../.."

sourceFiles() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' '*.h.in' '*.cmake' '*.cmake.in' 'CMakeLists.txt' '*/CMakeLists.txt' \
      '*.sh' '*.pc.in' '*.py' '*.js' '*.mjs' .ci/run
  else
    find . \( -path ./build -o -path './build-*' -o -name node_modules -o -name .git \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' -o -name '*.cmake' -o -name '*.cmake.in' \
      -o -name CMakeLists.txt -o -name '*.sh' -o -name '*.pc.in' -o -name '*.py' -o -name '*.js' \
      -o -name '*.mjs' -o -path ./.ci/run \) -printf '%P\0'
  fi
}

missing=0
checked=0
while IFS= read -r -d '' file; do
  checked=$((checked + 1))
  if ! head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "no SPDX-License-Identifier line: $file"
    missing=$((missing + 1))
  fi
done < <(sourceFiles)
echo "== $checked files checked"
echo "$((checked > 0 && missing == 0 ? 1 : 0)) passed, $((checked > 0 && missing == 0 ? 0 : 1)) failed"
[ "$checked" -gt 0 ] && [ "$missing" -eq 0 ]
