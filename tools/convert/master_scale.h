// SPDX-License-Identifier: MIT
// The file's master scale (the editor block's MASTER_SCALE chunk, 0x0100: one float), which
// the importer does not keep. No GL.
#pragma once

#include <string>

// The master scale of the 3DS file at `path`: the first MASTER_SCALE chunk of its editor
// block when it holds a finite number above 0, else 1. Only chunk headers are read on the
// way: the walk seeks past every other chunk and stops at any length that leaves its parent.
float readMasterScale(const std::string& path);
