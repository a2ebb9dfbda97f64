// SPDX-License-Identifier: MIT
// Little-endian integers, the byte order of both file formats here (3DS chunks and Windows
// bitmaps): loads from and stores to byte buffers, and appends to a growing one. Header
// only, so that the bitmap loader, the tools and the tests share it without linking the
// importer.
#pragma once

#include <cstdint>
#include <vector>

namespace import3ds {

inline uint32_t loadLe16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
inline uint32_t loadLe32(const uint8_t* p) { return loadLe16(p) | loadLe16(p + 2) << 16; }

inline void storeLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeLe32(uint8_t* p, uint32_t v) {
    storeLe16(p, v & 0xFFFFu);
    storeLe16(p + 2, v >> 16);
}

inline void appendLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
    appendLe16(out, v & 0xFFFFu);
    appendLe16(out, v >> 16);
}

}  // namespace import3ds
