// SPDX-License-Identifier: MIT
// The textures of a model's materials as glTF and OBJ files carry them: found by the
// texture layer's lookup (any case, texture folders, other extensions), JPEG and PNG files
// kept byte for byte once they decode, every other format (BMP, TGA, SGI, GIF) decoded and
// written as PNG. No GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import3ds/model.h"
#include "texture3ds/rgb_image.h"

struct ExportedImage {
    std::string mimeType;   // image/png or image/jpeg
    std::string extension;  // png or jpg
    std::string stem;       // the source file's name without its extension
    bool converted = false;  // decoded and encoded as PNG (not kept as it was)
    // A PNG's alpha channel: none (every pixel opaque), only fully clear or opaque pixels
    // (glTF's MASK) or any other values (BLEND). Other formats reach us without alpha.
    enum class Alpha { None, Mask, Blend } alpha = Alpha::None;
    std::vector<uint8_t> bytes;
};

// Where one material's bitmap was looked for and what came of it.
struct TextureFinding {
    int32_t material = -1;
    std::string name;                // as the material names it
    std::string found;               // relative to the model's folder; empty when not found
    std::vector<std::string> tried;  // every place tried when not found
    std::string problem;             // why it is not used (not found, cannot be decoded); empty if used
    bool converted = false;          // decoded and written as PNG (not kept as it was)
    int32_t image = -1;              // into MaterialTextures::images
};

struct MaterialTextures {
    std::vector<ExportedImage> images;   // one per distinct file found
    std::vector<int32_t> imageOf;        // per material: index into images, -1 for none
    std::vector<TextureFinding> findings;  // one per material naming a bitmap
};

// Textures larger than this are refused (and reported): the output would hold them whole.
constexpr uint64_t EXPORT_TEXTURE_MAX_PIXELS = uint64_t{1} << 26;

// Finds and encodes every material's bitmap of the model read from `modelPath`. Files
// shared by several materials are encoded once; up to `threads` files are encoded at once.
void exportTextures(const import3ds::Model& model, const std::string& modelPath, MaterialTextures& out, unsigned threads = 1);

// Encodes a decoded texture (bottom row first) as PNG, which stores the top row first.
bool encodePngBottomUp(const TextureImage& pixels, std::vector<uint8_t>& png);
