#include "bmp_writer.h"

#include <cstdio>

namespace {
void put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
    put16(o, v & 0xFFFFu);
    put16(o, v >> 16);
}
}  // namespace

std::vector<uint8_t> encodeBmp24(int width, int height, const std::vector<uint8_t>& rgb) {
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const uint32_t stride = (w * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * h;
    std::vector<uint8_t> o;
    o.reserve(54 + pixelBytes);
    o.push_back('B');
    o.push_back('M');
    put32(o, 54 + pixelBytes);  // file size
    put32(o, 0);                // reserved
    put32(o, 54);               // pixel data offset
    put32(o, 40);               // info header size
    put32(o, w);
    put32(o, h);                // positive: bottom-up
    put16(o, 1);                // planes
    put16(o, 24);               // bits per pixel
    put32(o, 0);                // BI_RGB
    put32(o, pixelBytes);
    put32(o, 2835);             // 72 dpi
    put32(o, 2835);
    put32(o, 0);
    put32(o, 0);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(y * w + x) * 3];
            o.push_back(p[2]);  // stored blue, green, red
            o.push_back(p[1]);
            o.push_back(p[0]);
        }
        for (uint32_t pad = w * 3; pad < stride; ++pad) o.push_back(0);
    }
    return o;
}

bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes = encodeBmp24(width, height, rgb);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
