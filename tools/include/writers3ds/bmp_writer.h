// SPDX-License-Identifier: MIT
// The one writer of Windows bitmaps: any header kind, depth, compression and palette, field
// by field as given (wrong values included, for tests of the loader), and the uncompressed
// 24-bit files of the sample generator and the tests (40-byte info header, bottom-up rows
// padded to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file, field by field, exactly as it is to be written.
struct BmpFields {
    uint32_t headerSize = 40;  // 12 (core), 40, 52, 56, 108, 124, or anything on purpose
    int32_t width = 1;
    int32_t height = 1;        // negative: rows stored top-down
    uint32_t planes = 1;
    uint32_t bitCount = 24;
    uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // R, G, B, A: in headers >= 52 (A from 56)
    bool masksAfterHeader = false;     // the 12 bytes R, G, B after a 40-byte header
    std::vector<uint8_t> palette;      // raw entries, 3 bytes (core) or 4 bytes each
    std::vector<uint8_t> gap;          // bytes between palette and pixel data
    std::vector<uint8_t> pixels;       // pixel rows or RLE stream, as stored
    int64_t dataOffset = -1;           // -1: where the pixels really start
};

// The file bytes: the 14-byte file header, the info header (core headers for size 12), the
// masks, palette, gap and pixels as given. Sizes below 40 other than 12 are written as 40
// bytes, absurd sizes above 4096 likewise, with the size field as given.
std::vector<uint8_t> assembleBmp(const BmpFields& fields);

// `rgb` holds width x height pixels, 3 bytes each, the bottom row first (as the file stores it).
std::vector<uint8_t> encodeBmp24(int width, int height, const std::vector<uint8_t>& rgb);
bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
