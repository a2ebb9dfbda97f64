// 8-bit RGB pictures and their PNG files, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// width x height pixels, 3 bytes each (red, green, blue), rows tightly packed, the top row
// of the picture first (the order PNG stores).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Writes an opaque 8-bit RGB PNG. False, with the reason in `error`, on failure.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);

// Reads any PNG as 8-bit RGB (alpha is composed over black, 16-bit channels are reduced).
// False, with the reason in `error`, when the file is missing or not a readable PNG.
bool readPng(const std::string& path, RgbImage& image, std::string& error);
