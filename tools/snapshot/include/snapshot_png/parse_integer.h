// SPDX-License-Identifier: MIT
// Command-line numbers of the snapshot tools.
#pragma once

#include <cerrno>
#include <cstdlib>

// A whole decimal number in low..high, the whole text and nothing else; false otherwise.
inline bool parseInteger(const char* text, long long low, long long high, long long& value) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) {
        return false;
    }
    value = v;
    return true;
}
