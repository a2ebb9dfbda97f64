// PNG, JPEG, GIF and TGA through stb_image, compiled here from Debian's header with only
// those four formats and no file access, so the fuzz build instruments the decoder we ship.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The picture's size from its header alone; false when stb_image does not recognise it.
bool stbImageSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height);

// Decodes to width x height x 3 bytes of red, green and blue, rows bottom first, refusing a
// picture of more than `maxPixels` (0: no budget) before its pixels are decoded. False, with
// stb_image's reason in `error`, on failure.
bool stbDecode(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error);
