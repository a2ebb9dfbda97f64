// SPDX-License-Identifier: MIT
#include "json_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t utf8Length(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned lowest = 0;
    // C0 and C1 could only begin overlong two-byte forms, and leads above F4 would pass U+10FFFF,
    // so neither is taken as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    // Keeps the lead's payload bits: 0x7F >> length is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    unsigned code = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // A well-formed bit pattern can still be invalid: E0 80 80 decodes to 0, below the 0x800 a
    // three-byte form must reach, and surrogates have no UTF-8 form.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t length = utf8Length(text, i)) {
            // The whole sequence is copied and skipped at once, so its continuation bytes are not
            // read again as Latin-1.
            out.append(text, i, length);
            i += length;
        } else {
            // Latin-1 codes equal their code points and fit two bytes: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(float value) {
    if (!std::isfinite(value)) return "0";
    char text[32];
    // 9 significant digits always read back as the same float; fewer are tried first.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char text[40];
    // The same search for a double, which can need 17 digits; 0.1 already stops at 15.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}
