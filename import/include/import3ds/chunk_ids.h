// SPDX-License-Identifier: MIT
// Identifiers of the 3DS chunks the importer knows. Every chunk starts with a 6-byte
// header: a 16-bit identifier and a 32-bit length that counts the header and everything
// nested in the chunk, both little-endian.
#pragma once

#include "import3ds/export.h"

#include <cstdint>

namespace import3ds {

constexpr uint16_t PRIMARY = 0x4D4D;          // the whole file
constexpr uint16_t FILE_VERSION = 0x0002;     // 32-bit version number
constexpr uint16_t EDITOR_BLOCK = 0x3D3D;     // mesh-version chunk, then materials and objects
constexpr uint16_t NAMED_OBJECT = 0x4000;     // NUL-terminated name, then nested chunks
constexpr uint16_t MATERIAL_BLOCK = 0xAFFF;   // nested material chunks
constexpr uint16_t KEYFRAMER_BLOCK = 0xB000;  // animation; skipped
constexpr uint16_t TRIANGLE_MESH = 0x4100;    // nested mesh chunks only
constexpr uint16_t VERTEX_LIST = 0x4110;      // u16 count, then count x (x, y, z) float triples
constexpr uint16_t FACE_LIST = 0x4120;        // u16 count, count x (a, b, c, flags) u16, then nested chunks
constexpr uint16_t FACE_MATERIAL = 0x4130;    // NUL-terminated material name, then u16 face numbers
constexpr uint16_t TEXCOORD_LIST = 0x4140;    // u16 count, then count x (u, v) float pairs
constexpr uint16_t MATERIAL_NAME = 0xA000;    // NUL-terminated name
constexpr uint16_t DIFFUSE_COLOR = 0xA020;    // colour sub-chunk(s); the first one's 3 bytes are R, G, B
constexpr uint16_t TEXTURE_MAP = 0xA200;      // nested chunks, MAP_FILE_NAME among them
constexpr uint16_t MAP_FILE_NAME = 0xA300;    // NUL-terminated bitmap file name

// Returns the chunk's name for the identifiers above, or nullptr.
IMPORT3DS_API const char* chunkName(uint16_t id);

}  // namespace import3ds
