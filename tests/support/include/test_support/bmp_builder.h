// SPDX-License-Identifier: MIT
// Test-side writer of BMP files in every variant the loader accepts, with the RGB image each
// one must decode to. Header-only so that other suites (fuzz seeds, robustness) can include it.
//
//   std::vector<uint8_t> buildBmpVariant(name, w, h)   the file bytes (empty for an unknown name)
//   BmpCase buildBmpCase(name, w, h)                   the file plus its expected pixels
//   const std::vector<std::string>& bmpVariantNames()  every name buildBmpVariant knows
//   std::vector<uint8_t> assembleBmp(const BmpFields&) raw fields to bytes (tools/bmp_writer.h)
//
// Expected pixels are bottom row first, three bytes R, G, B per pixel, as the loader returns
// them. Row padding, unused palette bytes and unused mask bits are filled with junk so that
// a decoder which reads them shows it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "test_support/bmp_rle.h"
#include "writers3ds/bmp_writer.h"

namespace bmpbuilder {

// Byte offsets of the fields that tests patch (info headers; core headers differ after 18).
constexpr size_t OFF_DATA_OFFSET = 10;
constexpr size_t OFF_HEADER_SIZE = 14;
constexpr size_t OFF_WIDTH = 18;
constexpr size_t OFF_HEIGHT = 22;
constexpr size_t OFF_PLANES = 26;
constexpr size_t OFF_BITS = 28;
constexpr size_t OFF_COMPRESSION = 30;
constexpr size_t OFF_COLORS_USED = 46;

// The one BMP writer (tools/bmp_writer.h) assembles the fields; tests name them from here.
using ::BmpFields;
using ::assembleBmp;

struct BmpCase {
    std::vector<uint8_t> file;
    std::vector<uint8_t> rgb;  // expected decode: bottom row first, R, G, B
};

// What a named variant is made of.
struct VariantLayout {
    const char* name;
    uint32_t headerSize;
    uint32_t bits;
    uint32_t compression;
    bool topDown;
    uint32_t colorsUsed;  // 0: the full 2^bits palette
    uint32_t gapBytes;
    bool holes;           // RLE only: leave pixels unwritten (end of line, delta, early end)
    uint32_t masks[4];    // bit fields (compression 3); others use the default layouts
};

inline const std::vector<VariantLayout>& variantLayouts() {
    static const std::vector<VariantLayout> layouts = {
        {"core1", 12, 1, 0, false, 0, 0, false, {}},
        {"core4", 12, 4, 0, false, 0, 0, false, {}},
        {"core8", 12, 8, 0, false, 0, 0, false, {}},
        {"core24", 12, 24, 0, false, 0, 0, false, {}},
        {"info1", 40, 1, 0, false, 0, 0, false, {}},
        {"info1-topdown", 40, 1, 0, true, 0, 0, false, {}},
        {"info4", 40, 4, 0, false, 0, 0, false, {}},
        {"info4-colors9", 40, 4, 0, false, 9, 0, false, {}},
        {"info8", 40, 8, 0, false, 0, 0, false, {}},
        {"info8-colors20", 40, 8, 0, false, 20, 0, false, {}},
        {"info8-topdown", 40, 8, 0, true, 0, 0, false, {}},
        {"info8-gap", 40, 8, 0, false, 3, 6, false, {}},
        {"info8-v124", 124, 8, 0, false, 0, 0, false, {}},
        {"info16", 40, 16, 0, false, 0, 0, false, {}},
        {"info16-topdown", 40, 16, 0, true, 0, 0, false, {}},
        {"info16-565", 40, 16, 3, false, 0, 0, false, {0xF800, 0x07E0, 0x001F, 0}},
        {"info16-v52-444", 52, 16, 3, false, 0, 0, false, {0x0F00, 0x00F0, 0x000F, 0}},
        {"info16-v56-1555", 56, 16, 3, true, 0, 0, false, {0x7C00, 0x03E0, 0x001F, 0x8000}},
        {"info16-v108-664", 108, 16, 3, false, 0, 0, false, {0xFC00, 0x03F0, 0x000F, 0}},
        {"info24", 40, 24, 0, false, 0, 0, false, {}},
        {"info24-topdown", 40, 24, 0, true, 0, 0, false, {}},
        {"info24-v108", 108, 24, 0, false, 0, 0, false, {}},
        {"info24-v124", 124, 24, 0, true, 0, 0, false, {}},
        {"info24-gap", 40, 24, 0, false, 0, 10, false, {}},
        {"info32", 40, 32, 0, false, 0, 0, false, {}},
        {"info32-topdown", 40, 32, 0, true, 0, 0, false, {}},
        {"info32-bitfields", 40, 32, 3, false, 0, 0, false, {0xFF0000, 0xFF00, 0xFF, 0}},
        {"info32-v56-rgba", 56, 32, 3, false, 0, 0, false,
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
        {"info32-v124-2101010", 124, 32, 3, false, 0, 0, false,
         {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
        {"info32-v108-odd", 108, 32, 3, true, 0, 0, false,
         {0xE0000000, 0x0000001F, 0x0001FFE0, 0}},
        {"info32-v52-wide", 52, 32, 3, false, 0, 0, false, {0x1, 0x0, 0xFFFFFF00, 0}},
        {"rle8", 40, 8, 1, false, 0, 0, false, {}},
        {"rle8-holes", 40, 8, 1, false, 0, 0, true, {}},
        {"rle8-colors7-v124", 124, 8, 1, false, 7, 0, true, {}},
        {"rle4", 40, 4, 2, false, 0, 0, false, {}},
        {"rle4-holes", 40, 4, 2, false, 0, 0, true, {}},
        {"rle4-colors5", 40, 4, 2, false, 5, 0, false, {}},
    };
    return layouts;
}

inline const std::vector<std::string>& bmpVariantNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const VariantLayout& s : variantLayouts()) n.push_back(s.name);
        return n;
    }();
    return names;
}

// Deterministic per-pixel numbers with no structure a decoder could accidentally match.
inline uint32_t mixBits(uint32_t x, uint32_t y, uint32_t salt) {
    uint32_t v = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    return v ^ (v >> 13);
}

// Palette index pattern: a left half of long runs (longer than 255 when w > 1020), a middle
// quarter alternating two values (RLE4 pair runs) and a right quarter of noise (absolute runs).
inline uint32_t patternIndex(uint32_t x, uint32_t y, uint32_t w, uint32_t count) {
    uint32_t v;
    if (x < w / 2) v = y + (x >= w / 4 ? 1 : 0);
    else if (x < w - w / 4) v = (x & 1) ? y + 1 : y + 4;
    else v = mixBits(x, y, 1);
    return v % count;
}

inline void paletteEntry(uint32_t i, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(i * 53 + 17);
    rgb[1] = static_cast<uint8_t>(i * 97 + 101);
    rgb[2] = static_cast<uint8_t>(i * 29 + 200);
    if ((rgb[0] | rgb[1] | rgb[2]) == 0) rgb[2] = 1;  // black is reserved for RLE holes
}

inline uint32_t rowStride(uint32_t w, uint32_t bits) { return (w * bits + 31) / 32 * 4; }

// Stores index `v` of `bits` bits at pixel x of a row, most significant bits first.
inline void putIndex(std::vector<uint8_t>& row, uint32_t x, uint32_t bits, uint32_t v) {
    const uint32_t bit = x * bits, shift = 8 - bits - bit % 8;
    uint8_t& b = row[bit / 8];
    b = static_cast<uint8_t>((b & ~(((1u << bits) - 1) << shift)) | (v << shift));
}

inline unsigned popCount(uint32_t m) {
    unsigned n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
}
inline unsigned lowBit(uint32_t m) {
    unsigned s = 0;
    while (m && !((m >> s) & 1u)) ++s;
    return s;
}

// One 16- or 32-bit pixel: random field values (the extremes at x = 0 and 1), junk in the
// bits no colour mask covers; `rgb` receives the expected colour, rounded to nearest.
inline uint32_t maskedPixel(const uint32_t masks[3], uint32_t bits, uint32_t x, uint32_t y,
                            uint8_t rgb[3]) {
    const uint32_t all = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t word = mixBits(x, y, 99) & all & ~(masks[0] | masks[1] | masks[2]);
    for (int c = 0; c < 3; ++c) {
        const unsigned n = popCount(masks[c]);
        if (n == 0) {
            rgb[c] = 0;
            continue;
        }
        const uint64_t maxValue = (uint64_t(1) << n) - 1;
        uint64_t v = mixBits(x, y, 10 + uint32_t(c)) % (maxValue + 1);
        if (x == 0) v = maxValue;
        if (x == 1) v = 0;
        word |= static_cast<uint32_t>(v << lowBit(masks[c]));
        rgb[c] = static_cast<uint8_t>(std::lround(double(v) * 255.0 / double(maxValue)));
    }
    return word;
}

// Uncompressed rows (file order) and the expected image (bottom row first).
inline void buildRows(const VariantLayout& s, uint32_t w, uint32_t h, uint32_t count,
                      const uint8_t* palRgb, std::vector<uint8_t>& pixels,
                      std::vector<uint8_t>& rgb) {
    uint32_t masks[3] = {s.masks[0], s.masks[1], s.masks[2]};
    if (s.compression == 0 && s.bits == 16) { masks[0] = 0x7C00; masks[1] = 0x3E0; masks[2] = 0x1F; }
    if (s.compression == 0 && s.bits == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
    const uint32_t stride = rowStride(w, s.bits);
    for (uint32_t fileRow = 0; fileRow < h; ++fileRow) {
        const uint32_t y = s.topDown ? h - 1 - fileRow : fileRow;
        std::vector<uint8_t> row(stride, 0xA5);
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* out = &rgb[(size_t(y) * w + x) * 3];
            if (s.bits <= 8) {
                const uint32_t i = patternIndex(x, y, w, count);
                putIndex(row, x, s.bits, i);
                for (int c = 0; c < 3; ++c) out[c] = palRgb[i * 3 + uint32_t(c)];
            } else if (s.bits == 24) {
                for (uint32_t c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(mixBits(x, y, c));
                row[x * 3] = out[2];
                row[x * 3 + 1] = out[1];
                row[x * 3 + 2] = out[0];
            } else {
                const uint32_t word = maskedPixel(masks, s.bits, x, y, out);
                for (uint32_t b = 0; b < s.bits / 8; ++b)
                    row[x * (s.bits / 8) + b] = static_cast<uint8_t>(word >> (8 * b));
            }
        }
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
}

// Which pixels an RLE variant with holes writes: not the right half of row 0 (end of line),
// not two pixels after w/4 in row 1 (a delta along the row), not a stretch in stream order
// from (w/3, h/2) to just before (w/3 + 1, h/2 + 2) (a delta that moves right and up), and
// not the top row (end of bitmap before it).
inline bool rleWritten(const VariantLayout& s, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (!s.holes) return true;
    if (y == 0 && w >= 2 && x >= (w + 1) / 2) return false;
    if (y == 1 && x > w / 4 && x <= w / 4 + 2) return false;
    if (h >= 2 && y == h - 1) return false;
    const uint64_t at = uint64_t(y) * w + x;
    const uint64_t from = uint64_t(h / 2) * w + w / 3, to = uint64_t(h / 2 + 2) * w + w / 3 + 1;
    return at < from || at >= to;
}

// RLE stream with moves between the written segments: delta when the target lies to the
// right (and up), end of line otherwise; an end of line after a full last row, then the
// end-of-bitmap mark. Fills `rgb` for the written pixels (the rest stays black).
inline void buildRle(const VariantLayout& s, uint32_t w, uint32_t h, uint32_t count,
                     const uint8_t* palRgb, std::vector<uint8_t>& o, std::vector<uint8_t>& rgb) {
    const bool four = s.compression == 2;
    uint32_t cx = 0, cy = 0;
    for (uint32_t y = 0; y < h; ++y) {
        std::vector<uint8_t> idx(w);
        for (uint32_t x = 0; x < w; ++x) {
            idx[x] = static_cast<uint8_t>(patternIndex(x, y, w, count));
            if (rleWritten(s, x, y, w, h))
                for (uint32_t c = 0; c < 3; ++c) rgb[(size_t(y) * w + x) * 3 + c] = palRgb[idx[x] * 3 + c];
        }
        uint32_t a = 0;
        while (a < w) {
            if (!rleWritten(s, a, y, w, h)) { ++a; continue; }
            uint32_t b = a;
            while (b < w && rleWritten(s, b, y, w, h)) ++b;
            while (cy != y || cx != a) {
                if (cy != y && a < cx) {
                    o.push_back(0); o.push_back(0);
                    cx = 0;
                    ++cy;
                    continue;
                }
                const uint32_t dx = a - cx > 255 ? 255 : a - cx, dy = y - cy > 255 ? 255 : y - cy;
                o.push_back(0); o.push_back(2);
                o.push_back(static_cast<uint8_t>(dx)); o.push_back(static_cast<uint8_t>(dy));
                cx += dx;
                cy += dy;
            }
            bmprle::appendRuns(o, idx.data() + a, b - a, four);
            cx = b;
            a = b;
        }
    }
    if (cx == w) { o.push_back(0); o.push_back(0); }
    o.push_back(0);
    o.push_back(1);
}

inline BmpCase buildBmpCase(const std::string& name, int width, int height) {
    BmpCase out;
    const VariantLayout* layout = nullptr;
    for (const VariantLayout& s : variantLayouts())
        if (name == s.name) layout = &s;
    if (layout == nullptr || width <= 0 || height <= 0) return out;
    const VariantLayout& s = *layout;
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    BmpFields f;
    f.headerSize = s.headerSize;
    f.width = width;
    f.height = s.topDown ? -height : height;
    f.bitCount = s.bits;
    f.compression = s.compression;
    f.colorsUsed = s.colorsUsed;
    for (int i = 0; i < 4; ++i) f.masks[i] = s.masks[i];
    f.masksAfterHeader = s.compression == 3 && s.headerSize == 40;
    f.gap.assign(s.gapBytes, 0x5A);
    const uint32_t count = s.bits <= 8 ? (s.colorsUsed ? s.colorsUsed : 1u << s.bits) : 0;
    std::vector<uint8_t> palRgb(size_t(count) * 3);
    for (uint32_t i = 0; i < count; ++i) {
        paletteEntry(i, &palRgb[i * 3]);
        f.palette.push_back(palRgb[i * 3 + 2]);  // stored blue, green, red
        f.palette.push_back(palRgb[i * 3 + 1]);
        f.palette.push_back(palRgb[i * 3]);
        if (s.headerSize != 12) f.palette.push_back(0xE7);  // reserved byte, ignored
    }
    out.rgb.assign(size_t(w) * h * 3, 0);
    if (s.compression == 1 || s.compression == 2)
        buildRle(s, w, h, count, palRgb.data(), f.pixels, out.rgb);
    else
        buildRows(s, w, h, count, palRgb.data(), f.pixels, out.rgb);
    out.file = assembleBmp(f);
    return out;
}

inline std::vector<uint8_t> buildBmpVariant(const std::string& name, int width, int height) {
    return buildBmpCase(name, width, height).file;
}

}  // namespace bmpbuilder
