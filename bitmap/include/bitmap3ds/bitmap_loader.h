// SPDX-License-Identifier: MIT
// Our own bitmap loader, standing in for the legacy auxiliary library's BMP call.
// No OpenGL dependency.
#pragma once

#include <cstddef>
#include <cstdint>

// width x height pixels, 3 bytes each (red, green, blue), rows tightly packed, the first
// row being the one texture coordinate t = 0 addresses (the bottom row of the picture).
// The record and `data` are separate malloc blocks; the caller frees both with free().
struct BitmapImage {
    int32_t width;
    int32_t height;
    unsigned char* data;
};

// Loads a Windows bitmap file by its name, unchanged. Null when the file cannot be read,
// is not a bitmap of a supported kind, or is inconsistent.
BitmapImage* auxDIBImageLoadA(const char* fileName);

// The same for bytes already in memory.
BitmapImage* decodeBitmap(const unsigned char* bytes, size_t size);

// The size that decodeBitmap would give, read from the headers alone: true when they
// describe a bitmap the loader takes (the pixel data is not checked). Lets a caller refuse
// an image by its size before a block is made for it.
bool bitmapDimensions(const unsigned char* bytes, size_t size, int32_t& width, int32_t& height);
