// SPDX-License-Identifier: MIT
// PNG, JPEG and GIF through Debian's well-kept libraries (libpng, libjpeg-turbo's TurboJPEG
// API, giflib), and TGA through stb_image compiled here with that format only. stb_image's
// own notes say it is not hardened against hostile files; fuzzing Debian's 2.27 found an
// out-of-bounds write in its JPEG Huffman tables within seconds, so only its small TGA
// reader is kept (and fuzzed).
//
// Each decoder gives width x height x 3 bytes of red, green and blue, rows bottom first,
// refuses a picture of more than `maxPixels` pixels (0: LIBRARY_MAX_PIXELS only) from its
// header before the pixels are decoded, and returns false with a one-line reason otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

const uint64_t LIBRARY_MAX_PIXELS = uint64_t{1} << 28;

bool looksLikePng(const uint8_t* bytes, size_t size);
bool looksLikeJpeg(const uint8_t* bytes, size_t size);
bool looksLikeGif(const uint8_t* bytes, size_t size);

bool decodePng(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error);
bool decodeJpeg(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
                std::vector<uint8_t>& rgb, std::string& error);
bool decodeGif(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error);
// The format has no signature: whatever the others do not claim is tried as TGA.
bool decodeTga(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error);

// The budget check every decoder makes; the reason names the size and the budget.
bool withinBudget(uint64_t width, uint64_t height, uint64_t maxPixels, std::string& error);
