// SPDX-License-Identifier: MIT
// 8-bit RGBA pictures and their PNG files, through libpng's simplified API: the thumbnails'
// transparent background needs the alpha channel that RgbImage (rgb_image.h) has not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// width x height pixels, 4 bytes each (red, green, blue, alpha), rows tightly packed, the
// top row of the picture first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Writes an 8-bit RGBA PNG. False, with the reason in `error`, on failure.
bool writeRgbaPng(const std::string& path, const RgbaImage& image, std::string& error);

// Reads any PNG as 8-bit RGBA (an opaque one gets alpha 255). False, with the reason in
// `error`, when the file is missing or not a readable PNG.
bool readRgbaPng(const std::string& path, RgbaImage& image, std::string& error);
