// SPDX-License-Identifier: MIT
#include <cstring>

#include <png.h>

#include "library_decoders.h"

bool looksLikePng(const uint8_t* bytes, size_t size) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, SIGNATURE, 8) == 0;
}

// libpng's simplified reader: it converts every colour type and depth to 8-bit RGB(A)
// itself, and a negative row stride has it store the bottom row first. An image with alpha
// is read as RGBA and the alpha dropped, as every other decoder here does: asked for RGB,
// libpng would compose it over black.
bool decodePng(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes, size) == 0) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (!withinBudget(image.width, image.height, maxPixels, error)) {
        png_image_free(&image);
        return false;
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const size_t channels = alpha ? 4 : 3;
    const size_t rowBytes = size_t{image.width} * channels;
    std::vector<uint8_t> out(rowBytes * image.height);
    if (png_image_finish_read(&image, nullptr, out.data(), -static_cast<png_int_32>(rowBytes), nullptr) == 0) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (alpha) {
        const size_t pixels = size_t{image.width} * image.height;
        for (size_t i = 0; i < pixels; ++i) {
            out[i * 3] = out[i * 4];
            out[i * 3 + 1] = out[i * 4 + 1];
            out[i * 3 + 2] = out[i * 4 + 2];
        }
        out.resize(pixels * 3);
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb.swap(out);
    return true;
}
