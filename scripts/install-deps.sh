#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages listed in .ci/packages.d/ that are not installed yet.
# Runs apt-get as root, or through sudo; does nothing when every package is there.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for package in $(sed 's/#.*//' .ci/packages.d/*.txt | tr -s ' \t' '\n' | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# npm, for the glTF validator's install: a nodejs built by Node's own packagers carries it
# and conflicts with Debian's npm package, Debian's nodejs needs that package. So it is asked
# for only where no npm is on the PATH.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: installing packages needs root: run as root, or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
