// SPDX-License-Identifier: MIT
// Our decoder of SGI images (.rgb, .rgba, .bw, .sgi), the texture format of many older 3DS
// packages. No light Debian library reads them.
//
// Layout (big-endian throughout): a 512-byte header (magic 474, storage 0 verbatim or 1 RLE,
// bytes per channel 1 or 2, dimension 1-3, x size, y size, channel count, ..., colour-map
// kind at byte 104), then either the channels one after the other, each a stack of rows from
// the bottom up, or for RLE two tables of y size x channels 32-bit row offsets and lengths
// followed by the packed rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes 0-1 of every SGI image.
const uint16_t SGI_MAGIC = 474;

// Each side is at most 65535 by the format; this caps the product as the BMP loader does.
const uint64_t SGI_MAX_PIXELS = uint64_t{1} << 28;

// True when the bytes start with the SGI magic number.
bool looksLikeSgi(const uint8_t* bytes, size_t size);

// Width and height from the header; false when there is no whole header.
bool sgiSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height);

// Decodes the image to width x height x 3 bytes of red, green and blue, rows bottom first.
// One channel is grey, two are grey and alpha, three or four are red, green, blue (and
// alpha); alpha is dropped. 16-bit channels keep their high byte. False, with a one-line
// reason in `error`, for anything inconsistent: no allocation is sized before the header's
// sizes are checked against the file's length and `maxPixels` (0: only SGI_MAX_PIXELS).
bool decodeSgi(const uint8_t* bytes, size_t size, uint64_t maxPixels, int& width, int& height,
               std::vector<uint8_t>& rgb, std::string& error);
