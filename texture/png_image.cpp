// SPDX-License-Identifier: MIT
#include "texture3ds/png_image.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "texture3ds/file_in_place.h"

namespace {

// libpng reports an error by a long jump to the point set here; nothing with a destructor
// lives in this function.
bool encodeRgb(FILE* file, const RgbImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Rendered pictures are mostly flat colour: the SUB filter with a fast zlib level writes
    // them three times as fast as libpng's defaults for a file about 7% larger.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + static_cast<size_t>(y) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeFileWhole(const std::string& path, const std::function<bool(FILE*)>& encode, std::string& error) {
    // The whole file is made in memory first: nothing reaches `path` from an encoder that
    // fails half-way, and the file is then written in one pass.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool encoded = encode(memory);
    const bool closed = std::fclose(memory) == 0;
    bool written = false;
    if (!encoded) {
        error = "libpng cannot encode the picture";
    } else if (!closed) {
        error = "out of memory for the encoded picture";
    } else {
        written = writeBytesInPlace(path, reinterpret_cast<const uint8_t*>(buffer), size, error);
    }
    std::free(buffer);
    return written;
}

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        error = "picture size does not match its pixel data";
        return false;
    }
    return writeFileWhole(path, [&](FILE* file) { return encodeRgb(file, image); }, error);
}

bool readPngPixels(const std::string& path, bool alpha, int& width, int& height, std::vector<uint8_t>& pixels,
                   std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // libpng's own limit on each side keeps width * height * 4 within size_t here.
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    pixels.assign(PNG_IMAGE_SIZE(png), 0);
    const png_color black = {0, 0, 0};
    if (png_image_finish_read(&png, alpha ? nullptr : &black, pixels.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        width = 0;
        height = 0;
        pixels.clear();
        return false;
    }
    return true;
}

bool readPng(const std::string& path, RgbImage& image, std::string& error) {
    return readPngPixels(path, false, image.width, image.height, image.rgb, error);
}
