// SPDX-License-Identifier: MIT
// Finding and decoding the texture files that a model's materials name. No GL.
//
// Decoding goes by the bytes, not the name: Windows bitmaps through our BMP loader
// (bitmap3ds), SGI images through our own decoder (sgi_image.h), PNG, JPEG and GIF through
// libpng, libjpeg-turbo and giflib, TGA through stb_image's TGA reader alone
// (library_decoders.h). Every path has a fuzz target in fuzz/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture3ds/rgb_image.h"
#include "texture3ds/texture_lookup.h"

// Decodes a texture file's bytes. An image of more than `maxPixels` pixels (0: no budget
// beyond each decoder's own cap) is refused from its header, before its pixels are decoded.
// False, with a one-line reason in `error`, on failure.
bool decodeTexture(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error,
                   uint64_t maxPixels = 0);

// Reads and decodes the file, as decodeTexture. False, with the reason in `error`, on failure.
bool loadTextureFile(const std::string& path, TextureImage& image, std::string& error,
                     uint64_t maxPixels = 0);
