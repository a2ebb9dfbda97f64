#include <cstring>

#include <png.h>

#include "library_decoders.h"

bool looksLikePng(const uint8_t* bytes, size_t size) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, SIGNATURE, 8) == 0;
}

// libpng's simplified reader: it converts every colour type and depth to 8-bit RGB itself,
// and a negative row stride has it store the bottom row first.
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
    image.format = PNG_FORMAT_RGB;
    const size_t rowBytes = size_t{image.width} * 3;
    std::vector<uint8_t> out(rowBytes * image.height);
    if (png_image_finish_read(&image, nullptr, out.data(), -static_cast<png_int_32>(rowBytes), nullptr) == 0) {
        error = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb.swap(out);
    return true;
}
