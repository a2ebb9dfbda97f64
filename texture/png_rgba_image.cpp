// SPDX-License-Identifier: MIT
#include "texture3ds/png_rgba_image.h"

#include <cstdio>
#include <cstring>

#include <png.h>

#include "texture3ds/png_image.h"

// Encodes through libpng's simplified API inside writeFileWhole, so the PNG is complete in memory
// before anything goes to `path`.
bool writeRgbaPng(const std::string& path, const RgbaImage& image, std::string& error) {
    // The encoder is given no buffer length, so a wrong size must be caught here: 2x3 pixels need
    // exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "picture size does not match its pixel data";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Rendered pictures are mostly flat colour; the fast zlib setting suits them.
    png.flags = PNG_IMAGE_FLAG_FAST;
    std::string message;
    const bool written = writeFileWhole(
        path,
        [&](FILE* file) {
            if (png_image_write_to_stdio(&png, file, 0, image.rgba.data(), 0, nullptr) != 0) return true;
            message = png.message;
            png_image_free(&png);
            return false;
        },
        error);
    // writeFileWhole sets a general text when the callback fails; libpng's own reason replaces it.
    // If the file write failed instead, `message` is empty and that error stays.
    if (!written && !message.empty()) error = message;
    return written;
}

// Rows come back top first, four bytes a pixel.
bool readRgbaPng(const std::string& path, RgbaImage& image, std::string& error) {
    return readPngPixels(path, true, image.width, image.height, image.rgba, error);
}
