// Finding and decoding the texture files that a model's materials name. No GL.
//
// Files made on other systems name textures in another letter case than the file on disk
// and in formats other than BMP (JPEG, PNG, TGA, GIF), so the lookup falls back to a
// case-insensitive match and the decoder takes every format stb_image reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// width x height pixels, 3 bytes each (red, green, blue), rows tightly packed, the first row
// being the one texture coordinate t = 0 addresses (the bottom row of the picture), as the
// viewer's bitmap loader delivers them.
struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The directory part of a model path: "." for a bare file name, "/" for a file in the root.
std::string directoryOf(const std::string& path);

// The path of texture `name` in `directory`: the name itself when such a file exists, else
// the entry of the directory whose name equals it ignoring ASCII letter case (the first in
// byte order when several do). Empty when neither exists.
std::string findTextureFile(const std::string& directory, const std::string& name);

// Decodes a texture file's bytes: a Windows bitmap through the viewer's own loader first,
// any other format through stb_image. False, with the reason in `error`, on failure.
bool decodeTexture(const std::vector<uint8_t>& bytes, TextureImage& image, std::string& error);

// Reads and decodes the file. False, with the reason in `error`, on failure.
bool loadTextureFile(const std::string& path, TextureImage& image, std::string& error);
