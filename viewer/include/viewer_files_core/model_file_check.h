// SPDX-License-Identifier: MIT
// A quick look at a model file before importing it, so that the file mode can name every
// file it cannot show before its window opens: does the import's open take it, and does it
// begin as a 3DS file does. No GL.
#pragma once

#include <cstddef>

// True when the file opens and its first chunk is PRIMARY (0x4D4D, little-endian). Else
// false, with the reason ("No such file or directory", "is a named pipe, not a regular
// file", "not a 3DS file", ...) in `why`.
bool checkModelFile(const char* path, char* why, size_t whySize);
