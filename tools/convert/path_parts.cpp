// SPDX-License-Identifier: MIT
#include "path_parts.h"

// Cuts a path at its last separator and, for the stem, the name at its last dot: "a/b.tar.gz"
// gives "a/" and "b.tar".
std::string directoryPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string stemPart(const std::string& path, const char* separators) {
    const size_t slash = path.find_last_of(separators);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
