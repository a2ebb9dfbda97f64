// SPDX-License-Identifier: MIT
#include "texture_writers/sgi_writer.h"

#include <string>

namespace {

// Encodes a picture as an SGI file: a 512-byte big-endian header, then one plane per channel, each
// with its rows in the order given. Verbatim rows follow the header directly. With RLE, two tables
// of row starts and row lengths come first, and they are filled in as each row is appended. The
// sizes in the picture are trusted to match its values.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v >> 16);
    put16(out, at + 2, v & 0xFFFF);
}

void append(std::vector<uint8_t>& out, uint32_t v, uint32_t bytes) {
    if (bytes == 2) {
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Picks one channel out of interleaved pixels: with width 4 and 3 channels, x 1, y 2, c 1 is value
// (2 * 4 + 1) * 3 + 1 = 28.
std::vector<uint32_t> row(const SgiPicture& p, uint32_t y, uint32_t c) {
    std::vector<uint32_t> values;
    for (uint32_t x = 0; x < p.width; ++x) {
        values.push_back(p.values[(size_t{y} * p.width + x) * p.channels + c]);
    }
    return values;
}

// The values 7 8 9 9 9 become 0x82 7 8, then 3 9, then 0.
void appendRleRow(std::vector<uint8_t>& out, const std::vector<uint32_t>& values, uint32_t bytes) {
    size_t x = 0;
    while (x < values.size()) {
        size_t same = 1;
        while (x + same < values.size() && same < 127 && values[x + same] == values[x]) {
            ++same;
        }
        if (same >= 3) {
            append(out, static_cast<uint32_t>(same), bytes);
            append(out, values[x], bytes);
            x += same;
            continue;
        }
        // Stops where three equal values begin. No such triple starts at x, or the branch above
        // would have taken it, so the run has at least one value and the loop moves on.
        size_t literal = 0;
        while (x + literal < values.size() && literal < 127 &&
               !(x + literal + 2 < values.size() && values[x + literal] == values[x + literal + 1] &&
                 values[x + literal] == values[x + literal + 2])) {
            ++literal;
        }
        append(out, 0x80 | static_cast<uint32_t>(literal), bytes);
        for (size_t i = 0; i < literal; ++i) {
            append(out, values[x + i], bytes);
        }
        x += literal;
    }
    append(out, 0, bytes);
}

}  // namespace

std::vector<uint8_t> writeSgi(const SgiPicture& p) {
    std::vector<uint8_t> out(512, 0);
    put16(out, 0, 474);
    out[2] = p.rle ? 1 : 0;
    out[3] = static_cast<uint8_t>(p.bytesPerChannel);
    put16(out, 4, p.dimension);
    put16(out, 6, p.width);
    put16(out, 8, p.height);
    put16(out, 10, p.channels);
    put32(out, 16, p.bytesPerChannel == 2 ? 65535 : 255);  // largest value
    const std::string name = "v3ds test";
    out.insert(out.begin() + 24, name.begin(), name.end());
    // The insert pushed the zeros after it back; this cuts the header to 512 bytes again.
    out.resize(512);
    if (!p.rle) {
        for (uint32_t c = 0; c < p.channels; ++c) {
            for (uint32_t y = 0; y < p.height; ++y) {
                for (uint32_t v : row(p, y, c)) {
                    append(out, v, p.bytesPerChannel);
                }
            }
        }
        return out;
    }
    const size_t rows = size_t{p.height} * p.channels;
    const size_t tables = out.size();
    // Two tables of 4-byte entries, all the starts and then all the lengths. With 6 rows they take
    // 48 bytes and row data begins at 560.
    out.resize(tables + rows * 8);
    for (uint32_t c = 0; c < p.channels; ++c) {
        for (uint32_t y = 0; y < p.height; ++y) {
            const size_t index = size_t{c} * p.height + y;
            const size_t start = out.size();
            appendRleRow(out, row(p, y, c), p.bytesPerChannel);
            put32(out, tables + index * 4, static_cast<uint32_t>(start));
            put32(out, tables + rows * 4 + index * 4, static_cast<uint32_t>(out.size() - start));
        }
    }
    return out;
}
