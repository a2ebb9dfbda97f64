// SPDX-License-Identifier: MIT
#include "writers3ds/bmp_writer.h"

#include <cstdio>

#include "import3ds/little_endian.h"

using namespace import3ds;

// Builds a bitmap file in memory and, for plain 24-bit images, writes it to disk. writeBmp24 hands
// its pixels to encodeBmp24, which reorders and pads the rows into a BmpFields, and assembleBmp
// lays that out as file header, info header, masks, palette, gap and pixels. Header fields are
// written as given even where they disagree with the bytes laid out, so odd files can be built as
// well.
std::vector<uint8_t> assembleBmp(const BmpFields& f) {
    const bool core = f.headerSize == 12;
    // A size under 40 other than 12 still gets a 40-byte body: 20 is written as 20 but laid out as
    // 40.
    size_t headerBytes = core ? 12 : (f.headerSize < 40 ? 40 : f.headerSize);
    if (f.headerSize > 4096) headerBytes = 40;  // absurd sizes are written, not honoured
    const size_t start = 14 + headerBytes + (f.masksAfterHeader ? 12 : 0) + f.palette.size() +
                         f.gap.size();
    // A negative dataOffset means the real start of the pixels: 14 + 40 = 54 with a 40-byte header
    // and no masks, palette or gap.
    const uint32_t offset =
        f.dataOffset >= 0 ? static_cast<uint32_t>(f.dataOffset) : static_cast<uint32_t>(start);
    std::vector<uint8_t> o;
    o.push_back('B');
    o.push_back('M');
    appendLe32(o, static_cast<uint32_t>(start + f.pixels.size()));
    appendLe32(o, 0);
    appendLe32(o, offset);
    appendLe32(o, f.headerSize);
    if (core) {
        appendLe16(o, static_cast<uint32_t>(f.width));
        appendLe16(o, static_cast<uint32_t>(f.height));
        appendLe16(o, f.planes);
        appendLe16(o, f.bitCount);
    } else {
        appendLe32(o, static_cast<uint32_t>(f.width));
        appendLe32(o, static_cast<uint32_t>(f.height));
        appendLe16(o, f.planes);
        appendLe16(o, f.bitCount);
        appendLe32(o, f.compression);
        appendLe32(o, static_cast<uint32_t>(f.pixels.size()));
        appendLe32(o, 2835);  // 72 dpi
        appendLe32(o, 2835);
        appendLe32(o, f.colorsUsed);
        appendLe32(o, 0);
        // A 40-byte header takes no masks here, a 52-byte one three, a 56-byte one all four.
        for (size_t i = 0; i < 4 && 40 + 4 * i < headerBytes; ++i) appendLe32(o, f.masks[i]);
        if (headerBytes >= 108) appendLe32(o, 0x73524742);  // colour space 'sRGB'
        while (o.size() < 14 + headerBytes) o.push_back(0);
    }
    if (f.masksAfterHeader)
        for (int i = 0; i < 3; ++i) appendLe32(o, f.masks[i]);
    o.insert(o.end(), f.palette.begin(), f.palette.end());
    o.insert(o.end(), f.gap.begin(), f.gap.end());
    o.insert(o.end(), f.pixels.begin(), f.pixels.end());
    return o;
}


std::vector<uint8_t> encodeBmp24(int width, int height, const std::vector<uint8_t>& rgb) {
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // Rounds a row up to a multiple of 4: 5 pixels are 15 bytes, (15 + 3) & ~3 = 16, so one zero
    // is added.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    BmpFields f;
    f.width = width;
    f.height = height;  // positive: bottom-up
    f.pixels.reserve(size_t{stride} * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(y * w + x) * 3];
            f.pixels.push_back(p[2]);  // stored blue, green, red
            f.pixels.push_back(p[1]);
            f.pixels.push_back(p[0]);
        }
        for (uint32_t pad = w * 3; pad < stride; ++pad) f.pixels.push_back(0);
    }
    return assembleBmp(f);
}

bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes = encodeBmp24(width, height, rgb);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write; buffered bytes may also
    // fail only here.
    return std::fclose(f) == 0 && ok;
}
