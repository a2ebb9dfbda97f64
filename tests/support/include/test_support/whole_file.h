// SPDX-License-Identifier: MIT
// The whole-file reader of the tests, the fuzz tools and the benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Replaces `bytes` with the file's contents, read to its end without trusting a size
// reported beforehand; false when it cannot be opened or a read fails.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// The file's contents as text; empty when it cannot be read.
std::string readWholeText(const std::string& path);
