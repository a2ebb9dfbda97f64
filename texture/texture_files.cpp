// SPDX-License-Identifier: MIT
#include "texture3ds/texture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bitmap3ds/bitmap_loader.h"
#include "texture3ds/sgi_image.h"
#include "library_decoders.h"

namespace fs = std::filesystem;

namespace {

// Texture files beyond this are refused before they are read: no real texture comes close,
// and the decoders would need several times as much again.
const uintmax_t MAX_TEXTURE_FILE_BYTES = uintmax_t{256} << 20;

bool looksLikeBmp(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool decodeBmp(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error, uint64_t maxPixels) {
    // The loader's own header parse gives the size before any pixel block is made.
    int32_t width = 0;
    int32_t height = 0;
    // When bitmapDimensions cannot read the header, the budget test is skipped and decodeBitmap
    // gives the verdict.
    if (maxPixels != 0 && bitmapDimensions(bytes.data(), bytes.size(), width, height) &&
        uint64_t(uint32_t(width)) * uint64_t(uint32_t(height)) > maxPixels) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is over the pixel budget";
        return false;
    }
    BitmapImage* bitmap = decodeBitmap(bytes.data(), bytes.size());
    if (bitmap == nullptr) {
        error = "not a bitmap the BMP loader reads";
        return false;
    }
    // Our loader already delivers the bottom row first.
    const size_t size = static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 3;
    image.width = bitmap->width;
    image.height = bitmap->height;
    image.rgb.assign(bitmap->data, bitmap->data + size);
    // The loader hands over two blocks, the pixels and the struct that points to them. The pixels
    // were copied above and must be freed first, while the struct can still be read.
    std::free(bitmap->data);
    std::free(bitmap);
    return true;
}

}  // namespace

// A picture exactly on the budget passes: with `maxPixels` 1000000, 1000x1000 is accepted and
// 1001x1000 is refused. LIBRARY_MAX_PIXELS applies even when `maxPixels` is 0.
bool withinBudget(uint64_t width, uint64_t height, uint64_t maxPixels, std::string& error) {
    const uint64_t pixels = width * height;
    if (pixels > LIBRARY_MAX_PIXELS || (maxPixels != 0 && pixels > maxPixels)) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is over the pixel budget";
        return false;
    }
    return true;
}

// Picks the decoder by the leading bytes, never by a file name, so a PNG named .bmp still decodes.
bool decodeTexture(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error, uint64_t maxPixels) {
    if (looksLikeBmp(bytes)) {
        return decodeBmp(bytes, image, error, maxPixels);
    }
    if (looksLikeSgi(bytes.data(), bytes.size())) {
        return decodeSgi(bytes.data(), bytes.size(), maxPixels, image.width, image.height, image.rgb, error);
    }
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    if (looksLikePng(b, n)) {
        return decodePng(b, n, maxPixels, image.width, image.height, image.rgb, error);
    }
    if (looksLikeJpeg(b, n)) {
        return decodeJpeg(b, n, maxPixels, image.width, image.height, image.rgb, error);
    }
    if (looksLikeGif(b, n)) {
        return decodeGif(b, n, maxPixels, image.width, image.height, image.rgb, error);
    }
    // TGA has no signature at its start to test for, so it must stay last: whatever the tests
    // above did not claim ends up here, and the error for an unknown format is the TGA decoder's.
    return decodeTga(b, n, maxPixels, image.width, image.height, image.rgb, error);
}

bool loadTextureFile(const std::string& path, TextureImage& image, std::string& error, uint64_t maxPixels) {
    std::error_code ec;
    // Opening a directory for reading can succeed on Linux, so it is ruled out here with a clear
    // message.
    if (fs::is_directory(path, ec)) {
        error = "is a directory";
        return false;
    }
    // With an error_code the call reports a missing file through `ec` instead of throwing.
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (size > MAX_TEXTURE_FILE_BYTES) {
        error = "file too large";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The file may have shrunk since its size was taken. Cutting the vector to the bytes read
    // keeps its zero-filled tail from reaching a decoder as data.
    bytes.resize(got);
    return decodeTexture(bytes, image, error, maxPixels);
}
