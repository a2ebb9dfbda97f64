/*
 * Turns an image held in memory into tightly packed RGB bytes through a private copy of stb_image.
 * stbDecode asks stbImageSize for the size first, so the budget is applied before the full decode.
 * stb_image's buffer is then copied row by row into the caller's vector and released. The STB
 * macros must stand before the include, because they choose what it compiles.
 */
#include "stb_decoder.h"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Sides beyond this are refused by stb_image itself; the pixel budget comes on top.
#define STBI_MAX_DIMENSIONS (1 << 16)
#include "stb_image.h"

bool stbImageSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels) == 0 || w <= 0 || h <= 0) {
        return false;
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

bool stbDecode(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error) {
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    uint32_t w = 0;
    uint32_t h = 0;
    if (!stbImageSize(bytes, size, w, h)) {
        const char* reason = stbi_failure_reason();
        error = reason != nullptr ? reason : "unknown image type";
        return false;
    }
    if (maxPixels != 0 && uint64_t{w} * h > maxPixels) {
        error = "image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is over the pixel budget";
        return false;
    }
    int channels = 0;
    int wi = 0;
    int hi = 0;
    // The last argument asks for 3 channels whatever the file holds; `channels` receives the
    // file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &wi, &hi, &channels, 3);
    if (pixels == nullptr) {
        error = stbi_failure_reason();
        return false;
    }
    // stb_image gives the top row first; textures want the bottom row first.
    const size_t rowBytes = static_cast<size_t>(wi) * 3;
    rgb.resize(rowBytes * static_cast<size_t>(hi));
    for (int y = 0; y < hi; ++y) {
        // With hi = 3, output row 0 copies source row 2 and output row 2 copies source row 0.
        const stbi_uc* source = pixels + static_cast<size_t>(hi - 1 - y) * rowBytes;
        std::memcpy(rgb.data() + static_cast<size_t>(y) * rowBytes, source, rowBytes);
    }
    stbi_image_free(pixels);
    width = wi;
    height = hi;
    return true;
}
