// SPDX-License-Identifier: MIT
#include "test_support/whole_file.h"

#include <cstdio>

// Reads a file in blocks of 64 KiB into a cleared vector; a read error returns false but keeps the
// bytes read so far.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// An unreadable file and an empty one both give an empty string.
std::string readWholeText(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}
