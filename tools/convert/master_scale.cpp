// SPDX-License-Identifier: MIT
#include "master_scale.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "import3ds/chunk_ids.h"

using namespace import3ds;

namespace {

// Reads one float from a 3DS file by walking chunk headers, without loading the model.
// readMasterScale moves a window through the primary chunk's children, narrows it to the editor
// block once that is met, and there looks for the scale. A failed open, read or check leaves the
// default of 1.
constexpr uint16_t MASTER_SCALE = 0x0100;

bool readHeader(FILE* file, uint16_t& id, uint32_t& length) {
    uint8_t h[6];
    if (std::fread(h, 1, 6, file) != 6) return false;
    id = static_cast<uint16_t>(h[0] | h[1] << 8);
    length = uint32_t{h[2]} | uint32_t{h[3]} << 8 | uint32_t{h[4]} << 16 | uint32_t{h[5]} << 24;
    return true;
}

}  // namespace

float readMasterScale(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 1.0f;
    float scale = 1.0f;
    uint16_t id;
    uint32_t length;
    if (readHeader(file, id, length) && id == PRIMARY) {
        // Children of PRIMARY, then of the editor block: [begin, end) in file offsets.
        uint64_t at = 6;
        uint64_t end = length;
        bool inEditor = false;
        while (at + 6 <= end && std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && readHeader(file, id, length)) {
            // A length under 6 could not cover its own header, and 0 would keep the walk in place
            // for ever.
            if (length < 6 || at + length > end) break;
            if (!inEditor && id == EDITOR_BLOCK) {
                inEditor = true;
                end = at + length;
                // Steps over the header only, so the walk goes on among the block's children, now
                // bounded by its end.
                at += 6;
                continue;
            }
            if (inEditor && id == MASTER_SCALE && length >= 10) {
                uint8_t b[4];
                float value;
                if (std::fread(b, 1, 4, file) == 4) {
                    const uint32_t bits = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
                    std::memcpy(&value, &bits, 4);
                    if (std::isfinite(value) && value > 0.0f) scale = value;
                }
                // The first chunk long enough decides: a zero or negative value leaves 1 and the
                // search still stops.
                break;
            }
            at += length;
        }
    }
    std::fclose(file);
    return scale;
}
