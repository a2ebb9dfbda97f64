#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop end-to-end test on the release build: real thumbnail clients (XFCE's tumbler,
# GNOME's thumbnail factory), the programs on a named pipe, xdg-mime and gio open
# (tests/desktop/desktop_e2e.sh). Run from anywhere; root for the GNOME half.
set -uo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-$(nproc)}" >/dev/null || {
  echo "FAIL build the release preset"
  exit 1
}
bash tests/desktop/desktop_e2e.sh build/release
