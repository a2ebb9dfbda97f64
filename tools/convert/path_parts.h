// SPDX-License-Identifier: MIT
// The parts of a file path the converter names its outputs by. No file is touched.
#pragma once

#include <string>

// The folder part of `path`, up to and including its last '/'; "" when it has none.
std::string directoryPart(const std::string& path);

// The file name of `path` after its last separator (any character of `separators`), less
// its last extension; a name whose only dot is its first character (".hidden") keeps it.
std::string stemPart(const std::string& path, const char* separators = "/");
