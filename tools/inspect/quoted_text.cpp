// SPDX-License-Identifier: MIT
#include "quoted_text.h"

#include <cstdio>

// Builds the text in one pass that stops at a NUL or at size, whichever comes first, so a field
// filled to its last byte needs no terminator.
std::string quotedText(const char* data, size_t size) {
    std::string s = "\"";
    for (size_t i = 0; i < size && data[i] != '\0'; ++i) {
        auto c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s + "\"";
}
