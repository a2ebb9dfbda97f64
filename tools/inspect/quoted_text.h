// SPDX-License-Identifier: MIT
// Names and file names from a model file, shown in double quotes on one line.
#pragma once

#include <cstddef>
#include <string>

// The bytes up to the first NUL (or size), quoted: printable ASCII as is, a quote or a
// backslash after a backslash, every other byte as \xNN.
std::string quotedText(const char* data, size_t size);
