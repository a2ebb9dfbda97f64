// SPDX-License-Identifier: MIT
// 8-bit RGB pictures and their PNG files, through libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "texture3ds/rgb_image.h"

// Writes an opaque 8-bit RGB PNG. False, with the reason in `error`, on failure.
bool writePng(const std::string& path, const RgbImage& image, std::string& error);

// Writes a file through `encode`: the whole file is encoded into memory first, then written
// into the file `path` names, in place (file_in_place.h): a program that holds `path` open
// reads it through its handle. No other file is made. After a failure `path` holds no part
// of the new file (what it held is kept when encode fails, since nothing was written).
// False, with the reason in `error`, when encode says false or the file cannot be written.
bool writeFileWhole(const std::string& path, const std::function<bool(FILE*)>& encode, std::string& error);

// Reads any PNG as 8-bit RGB (alpha is composed over black, 16-bit channels are reduced).
// False, with the reason in `error`, when the file is missing or not a readable PNG.
bool readPng(const std::string& path, RgbImage& image, std::string& error);

// Reads any PNG as 8-bit RGB (alpha composed over black) or RGBA, rows top first. False,
// with libpng's reason in `error` and nothing kept, on failure.
bool readPngPixels(const std::string& path, bool alpha, int& width, int& height, std::vector<uint8_t>& pixels,
                   std::string& error);
