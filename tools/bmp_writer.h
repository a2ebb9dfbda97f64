// Writes uncompressed 24-bit Windows bitmaps (40-byte info header, bottom-up rows padded
// to 4 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds width x height pixels, 3 bytes each, the bottom row first (as the file stores it).
std::vector<uint8_t> encodeBmp24(int width, int height, const std::vector<uint8_t>& rgb);
bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
