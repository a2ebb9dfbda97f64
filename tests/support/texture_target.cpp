// SPDX-License-Identifier: MIT
#include "texture_checks/texture_target.h"

#include <string>
#include <vector>

#include "texture3ds/sgi_image.h"
#include "texture3ds/texture_files.h"

namespace {

// Runs a decoder on arbitrary bytes and checks what it promises, returning null if all holds or a
// fixed text that names the broken rule. Both entry points pass their result here, one through
// decodeTexture and one straight through decodeSgi. A refusal is a good outcome as long as it
// gives a reason.
const char* checkImage(bool decoded, int width, int height, const std::vector<uint8_t>& rgb,
                       const std::string& error) {
    if (!decoded) {
        return error.empty() ? "refused without a reason" : nullptr;
    }
    if (width <= 0 || height <= 0) {
        return "image with a width or height below 1";
    }
    // Widened before multiplying, since 65536 x 65536 would overflow an int. The checks above rule
    // out negative sizes, which would turn huge here.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > FUZZ_TEXTURE_MAX_PIXELS) {
        return "image over the pixel budget";
    }
    if (rgb.size() != pixels * 3) {
        return "pixel block not width x height x 3 bytes";
    }
    // Every byte is read so that the sanitizers see uninitialised or short blocks.
    volatile uint64_t sum = 0;
    for (uint8_t b : rgb) {
        sum = sum + b;
    }
    return nullptr;
}

}  // namespace

const char* textureProblem(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    TextureImage image;
    std::string error;
    const bool decoded = decodeTexture(bytes, image, error, FUZZ_TEXTURE_MAX_PIXELS);
    return checkImage(decoded, image.width, image.height, image.rgb, error);
}

const char* sgiProblem(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    std::string error;
    const bool decoded = decodeSgi(data, size, FUZZ_TEXTURE_MAX_PIXELS, width, height, rgb, error);
    return checkImage(decoded, width, height, rgb, error);
}
