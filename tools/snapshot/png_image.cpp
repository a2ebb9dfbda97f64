/*
 * Moves RgbImage pictures to and from PNG files with libpng's simplified API, where one png_image
 * struct carries the size, the pixel format and the error message between calls.
 */
#include "png_image.h"

#include <cstring>

#include <png.h>

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
    // The product is taken in size_t, since a large width times height could overflow int. A 2 x 2
    // picture must hold exactly 12 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        error = "picture size does not match its pixel data";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const png_int_32 rowStride = image.width * 3;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), rowStride, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which derives the buffer size from the format.
    png.format = PNG_FORMAT_RGB;
    // libpng's own limit on each side keeps width * height * 3 within size_t here.
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // Matches the stride of 0 passed below, which means rows without padding.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    const png_color black = {0, 0, 0};
    if (png_image_finish_read(&png, &black, image.rgb.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        // A failed decode may have filled some rows, so the caller gets an empty picture instead.
        image = RgbImage();
        return false;
    }
    return true;
}
