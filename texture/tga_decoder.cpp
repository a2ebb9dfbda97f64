// SPDX-License-Identifier: MIT
#include <climits>
#include <cstring>

#include "library_decoders.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Sides beyond this are refused by stb_image itself; the pixel budget comes on top.
#define STBI_MAX_DIMENSIONS (1 << 16)
#include "stb_image.h"

namespace {

// Some of stb_image's refusals leave no reason behind.
std::string failureReason() {
    const char* reason = stbi_failure_reason();
    return reason != nullptr && reason[0] != '\0' ? std::string("TGA: ") + reason
                                                  : "not an image of a format we decode";
}

}  // namespace

bool decodeTga(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error) {
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels) == 0 || w <= 0 || h <= 0) {
        error = "not an image of a format we decode";
        return false;
    }
    if (!withinBudget(uint64_t(w), uint64_t(h), maxPixels, error)) {
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 3);
    if (pixels == nullptr) {
        error = failureReason();
        return false;
    }
    // stb_image gives the top row first; textures want the bottom row first.
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    rgb.resize(rowBytes * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        std::memcpy(rgb.data() + static_cast<size_t>(y) * rowBytes, pixels + static_cast<size_t>(h - 1 - y) * rowBytes,
                    rowBytes);
    }
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}
