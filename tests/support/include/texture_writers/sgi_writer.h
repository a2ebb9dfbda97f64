// SPDX-License-Identifier: MIT
// Writes SGI images in every variant the decoder reads, for tests and fuzz seeds: verbatim
// or RLE, 1 to 4 channels, 1 or 2 bytes per channel, dimension 1, 2 or 3.
#pragma once

#include <cstdint>
#include <vector>

struct SgiPicture {
    uint32_t width = 0;
    uint32_t height = 0;   // 1 for dimension 1
    uint32_t channels = 1;
    uint32_t bytesPerChannel = 1;
    uint32_t dimension = 3;  // 1 and 2 only with one channel
    bool rle = false;
    // Channel values, channels of a pixel together, rows bottom first; below 256 for 1 byte.
    std::vector<uint16_t> values;
};

// The file's bytes. RLE rows use repeat runs for 3 or more equal values and literal runs
// otherwise, at most 127 values a run, each row ended by a 0 item.
std::vector<uint8_t> writeSgi(const SgiPicture& picture);
