#include "texture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bitmap_loader.h"
#include "sgi_image.h"
#include "library_decoders.h"

namespace fs = std::filesystem;

namespace {

// Texture files beyond this are refused before they are read: no real texture comes close,
// and the decoders would need several times as much again.
const uintmax_t MAX_TEXTURE_FILE_BYTES = uintmax_t{256} << 20;

uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

bool looksLikeBmp(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// A bitmap's pixel count from its header: bytes 14-17 give the header's size, a 12-byte core
// header has 16-bit sides at 18 and 20, every later one 32-bit signed sides at 18 and 22
// (a negative height: rows top down). Unknown when the header is cut short (0).
uint64_t bmpPixels(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 26) {
        return 0;
    }
    if (le32(&bytes[14]) == 12) {
        return uint64_t{le16(&bytes[18])} * le16(&bytes[20]);
    }
    const int64_t w = static_cast<int32_t>(le32(&bytes[18]));
    const int64_t h = static_cast<int32_t>(le32(&bytes[22]));
    return static_cast<uint64_t>(w < 0 ? -w : w) * static_cast<uint64_t>(h < 0 ? -h : h);
}

bool decodeBmp(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error, uint64_t maxPixels) {
    if (maxPixels != 0 && bmpPixels(bytes) > maxPixels) {
        error = "bitmap of " + std::to_string(bmpPixels(bytes)) + " pixels is over the pixel budget";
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
    std::free(bitmap->data);
    std::free(bitmap);
    return true;
}

}  // namespace

bool withinBudget(uint64_t width, uint64_t height, uint64_t maxPixels, std::string& error) {
    const uint64_t pixels = width * height;
    if (pixels > LIBRARY_MAX_PIXELS || (maxPixels != 0 && pixels > maxPixels)) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is over the pixel budget";
        return false;
    }
    return true;
}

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
    return decodeTga(b, n, maxPixels, image.width, image.height, image.rgb, error);
}

bool loadTextureFile(const std::string& path, TextureImage& image, std::string& error, uint64_t maxPixels) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "is a directory";
        return false;
    }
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
    bytes.resize(got);
    return decodeTexture(bytes, image, error, maxPixels);
}
