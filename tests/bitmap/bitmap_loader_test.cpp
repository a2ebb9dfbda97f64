// SPDX-License-Identifier: MIT
// Tests of the BMP loader: every accepted variant decoded pixel for pixel, hand-made byte
// fixtures that pin the format independently of the test-side builder, malformed input
// (null and sanitizer-silent), and loading through the file-name entry point.
#include "bitmap3ds/bitmap_loader.h"
#include "test_support/bmp_builder.h"
#include "writers3ds/bmp_writer.h"
#include "import3ds/little_endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

using namespace import3ds;

using namespace bmpbuilder;
using Bytes = std::vector<uint8_t>;

namespace {

struct ImageDeleter {
    void operator()(BitmapImage* image) const {
        if (image == nullptr) return;
        std::free(image->data);
        std::free(image);
    }
};
using ImagePtr = std::unique_ptr<BitmapImage, ImageDeleter>;

// Decodes a copy of the first n bytes held in a block of exactly n bytes, so that a read
// past the end is an address-sanitizer error rather than a silent look at the next byte.
ImagePtr decodePrefix(const Bytes& file, size_t n) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[n]);
    if (n > 0) std::memcpy(copy.get(), file.data(), n);
    return ImagePtr(decodeBitmap(copy.get(), n));
}
ImagePtr decodeAll(const Bytes& file) { return decodePrefix(file, file.size()); }

// Compares an image with the expected bottom-up RGB rows and names the first wrong pixel.
::testing::AssertionResult hasPixels(const BitmapImage* image, int w, int h, const Bytes& rgb) {
    if (image == nullptr) return ::testing::AssertionFailure() << "decoder returned null";
    if (image->width != w || image->height != h)
        return ::testing::AssertionFailure() << "size " << image->width << "x" << image->height
                                             << ", expected " << w << "x" << h;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const unsigned char* p = image->data + i;
        if (p[0] != rgb[i] || p[1] != rgb[i + 1] || p[2] != rgb[i + 2]) {
            const size_t pixel = i / 3;
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel % size_t(w) << ", " << pixel / size_t(w) << ") is "
                   << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ", expected "
                   << int(rgb[i]) << "," << int(rgb[i + 1]) << "," << int(rgb[i + 2]);
        }
    }
    return ::testing::AssertionSuccess();
}

std::string testName(std::string s) {
    for (char& c : s)
        if (c == '-') c = '_';
    return s;
}

// ---------------------------------------------------------------------------------------
// Every variant of the builder, at sizes that hit 1-bit and 4-bit byte boundaries, row
// padding of every length, rows too short for some RLE moves, and runs longer than 255.

struct Size {
    int w, h;
};

class VariantDecode : public ::testing::TestWithParam<std::tuple<std::string, Size>> {};

TEST_P(VariantDecode, MatchesExpectedPixels) {
    const std::string& name = std::get<0>(GetParam());
    const Size size = std::get<1>(GetParam());
    const BmpCase c = buildBmpCase(name, size.w, size.h);
    ASSERT_FALSE(c.file.empty());
    ImagePtr image = decodeAll(c.file);
    EXPECT_TRUE(hasPixels(image.get(), size.w, size.h, c.rgb));
}

INSTANTIATE_TEST_SUITE_P(
    AllVariants, VariantDecode,
    ::testing::Combine(::testing::ValuesIn(bmpVariantNames()),
                       ::testing::Values(Size{1, 1}, Size{2, 3}, Size{9, 4}, Size{13, 7},
                                         Size{33, 8}, Size{1100, 3})),
    [](const ::testing::TestParamInfo<VariantDecode::ParamType>& p) {
        const Size s = std::get<1>(p.param);
        return testName(std::get<0>(p.param)) + "_" + std::to_string(s.w) + "x" +
               std::to_string(s.h);
    });

// ---------------------------------------------------------------------------------------
// Hand-made files: bytes written out by hand (or pixel bytes by hand behind the builder's
// header writer), so that a misreading shared by the builder and the loader shows here.

// Palette entry i of the hand fixtures: red 16i + 1, green 200 - 8i, blue 3i + 5.
Bytes handPalette(int count, bool fourBytes) {
    Bytes p;
    for (int i = 0; i < count; ++i) {
        p.push_back(uint8_t(3 * i + 5));
        p.push_back(uint8_t(200 - 8 * i));
        p.push_back(uint8_t(16 * i + 1));
        if (fourBytes) p.push_back(0);
    }
    return p;
}
void addColour(Bytes& rgb, int i) {
    rgb.push_back(uint8_t(16 * i + 1));
    rgb.push_back(uint8_t(200 - 8 * i));
    rgb.push_back(uint8_t(3 * i + 5));
}
// Expected RGB from palette indices; -1 is a pixel left black.
Bytes colours(std::initializer_list<int> indices) {
    Bytes rgb;
    for (int i : indices) {
        if (i < 0) rgb.insert(rgb.end(), {0, 0, 0});
        else addColour(rgb, i);
    }
    return rgb;
}

Bytes indexedFile(uint32_t compression, uint32_t bits, int w, int h, int paletteCount,
                  const Bytes& pixels) {
    BmpFields f;
    f.width = w;
    f.height = h;
    f.bitCount = bits;
    f.compression = compression;
    f.colorsUsed = paletteCount == (1 << bits) ? 0 : uint32_t(paletteCount);
    f.palette = handPalette(paletteCount, true);
    f.pixels = pixels;
    return assembleBmp(f);
}

Bytes maskedFile(uint32_t bits, int w, const uint32_t* masks, const Bytes& pixels) {
    BmpFields f;
    f.width = w;
    f.bitCount = bits;
    if (masks != nullptr) {
        f.compression = 3;
        f.masksAfterHeader = true;
        for (int i = 0; i < 3; ++i) f.masks[i] = masks[i];
    }
    f.pixels = pixels;
    return assembleBmp(f);
}

struct HandCase {
    const char* name;
    Bytes file;
    int w, h;
    Bytes rgb;
};

std::vector<HandCase> handCases() {
    static const uint32_t m565[3] = {0xF800, 0x07E0, 0x001F};
    static const uint32_t mSmall[3] = {0x3, 0x4, 0xFFFFFFF8};
    return {
        // Core header, 1 bit, 9 pixels: bits 1011 0000 1, three-byte palette entries.
        {"core_1bit_nine_wide",
         {'B', 'M', 36, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0,   // file header, data at 32
          12, 0, 0, 0, 9, 0, 1, 0, 1, 0, 1, 0,              // core header: 9 x 1, 1 plane, 1 bit
          10, 20, 30, 200, 100, 50,                         // palette: blue, green, red
          0xB0, 0x80, 0x00, 0x00},                          // one row padded to 4 bytes
         9, 1,
         {50, 100, 200, 30, 20, 10, 50, 100, 200, 50, 100, 200, 30, 20, 10,
          30, 20, 10, 30, 20, 10, 30, 20, 10, 50, 100, 200}},
        // 40-byte header, 24 bits, 2 x 2 stored top-down: the second stored row comes first.
        {"info_24bit_top_down",
         {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
          40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0,
          0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          3, 2, 1, 6, 5, 4, 0xEE, 0xEE,        // top row: (1,2,3) (4,5,6), 2 padding bytes
          9, 8, 7, 12, 11, 10, 0xEE, 0xEE},    // bottom row: (7,8,9) (10,11,12)
         2, 2,
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
        // 5-6-5 bit fields: full fields give 255, half fields round (16/31 -> 132, 32/63 -> 130).
        {"bitfields_565_scaling",
         maskedFile(16, 4, m565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}), 4, 1,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132}},
        // Uncompressed 16 bits is 5-5-5; bit 15 is unused.
        {"default_555_ignores_top_bit",
         maskedFile(16, 3, nullptr, {0xFF, 0x7F, 0x00, 0x80, 0x10, 0x42, 0, 0}), 3, 1,
         {255, 255, 255, 0, 0, 0, 132, 132, 132}},
        // Uncompressed 32 bits is blue, green, red, unused.
        {"default_bgrx", maskedFile(32, 2, nullptr, {1, 2, 3, 0xFF, 0x10, 0x20, 0x30, 0}), 2, 1,
         {3, 2, 1, 0x30, 0x20, 0x10}},
        // A 2-bit field scales to 0, 85, 170, 255; a 1-bit field to 0, 255; a 29-bit one too.
        {"bitfields_narrow_and_wide",
         maskedFile(32, 3, mSmall,
                    {0x01, 0, 0, 0, 0x06, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
         3, 1, {85, 0, 0, 170, 255, 0, 255, 255, 255}},
        // Palette of 2 entries: indices 2 and 15 lie past it and read as black.
        {"palette_index_past_count_is_black",
         indexedFile(0, 4, 4, 1, 2, {0x01, 0x2F, 0, 0}), 4, 1, colours({0, 1, -1, -1})},
        // RLE8: run of 3, end of line (x = 3 stays black), absolute run of 3 with its pad byte,
        // run of 1, end of bitmap.
        {"rle8_runs_absolute_odd_eol",
         indexedFile(1, 8, 4, 2, 6,
                     {3, 5, 0, 0, 0, 3, 1, 2, 3, 0xCC, 1, 4, 0, 1}),
         4, 2, colours({5, 5, 5, -1, 1, 2, 3, 4})},
        // RLE8 delta: from (2, 0) right 2 and up 1, then end of line and an even absolute run.
        {"rle8_delta_then_absolute_even",
         indexedFile(1, 8, 5, 3, 8,
                     {2, 1, 0, 2, 2, 1, 1, 3, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1}),
         5, 3, colours({1, 1, -1, -1, -1, -1, -1, -1, -1, 3, 1, 2, 3, 4, -1})},
        // RLE4: a run alternates the byte's high and low nibble; an absolute run of 3 packs
        // two pixels per byte (2 bytes, no pad).
        {"rle4_alternating_run_and_absolute",
         indexedFile(2, 4, 8, 1, 16, {5, 0x12, 0, 3, 0x34, 0x50, 0, 1}), 8, 1,
         colours({1, 2, 1, 2, 1, 3, 4, 5})},
        // RLE4: a run of 1 uses only the high nibble; an absolute run of 5 is 3 bytes plus a
        // pad byte; the end of bitmap leaves the rest of row 1 black.
        {"rle4_odd_absolute_padding_and_early_end",
         indexedFile(2, 4, 6, 2, 16,
                     {1, 0x7F, 0, 5, 0x12, 0x34, 0x5F, 0xCC, 0, 0, 2, 0x9A, 0, 1}),
         6, 2, colours({7, 1, 2, 3, 4, 5, 9, 10, -1, -1, -1, -1})},
    };
}

class HandFixture : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandFixture, DecodesToHandComputedPixels) {
    const HandCase& c = GetParam();
    ImagePtr image = decodeAll(c.file);
    EXPECT_TRUE(hasPixels(image.get(), c.w, c.h, c.rgb));
}

INSTANTIATE_TEST_SUITE_P(Handmade, HandFixture, ::testing::ValuesIn(handCases()),
                         [](const ::testing::TestParamInfo<HandCase>& p) {
                             return std::string(p.param.name);
                         });

// The 40-byte header written by the project's own BMP writer, as the texture files are.
TEST(BmpWriterFiles, DecodeToTheirSourcePixels) {
    const int w = 13, h = 5;
    Bytes rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 3);
    ImagePtr image = decodeAll(encodeBmp24(w, h, rgb));
    EXPECT_TRUE(hasPixels(image.get(), w, h, rgb));
}

// ---------------------------------------------------------------------------------------
// Malformed files: each must give null without touching memory outside the input.

struct BadCase {
    const char* name;
    std::function<Bytes()> make;
};

Bytes patched32(Bytes f, size_t at, uint32_t v) {
    storeLe32(&f[at], v);
    return f;
}
Bytes patched16(Bytes f, size_t at, uint32_t v) {
    storeLe16(&f[at], v);
    return f;
}
Bytes info8() { return buildBmpVariant("info8", 3, 2); }
Bytes info24() { return buildBmpVariant("info24", 3, 2); }

// An RLE file whose stream is just the end-of-bitmap mark: tiny whatever its dimensions, so
// that only the dimension checks can refuse it.
Bytes rleEmpty(int32_t w, int32_t h) {
    BmpFields f;
    f.width = w;
    f.height = h;
    f.bitCount = 8;
    f.compression = 1;
    f.palette = handPalette(256, true);
    f.pixels = {0, 1};
    return assembleBmp(f);
}

Bytes rle(uint32_t compression, uint32_t bits, int32_t w, int32_t h, const Bytes& stream) {
    BmpFields f;
    f.width = w;
    f.height = h;
    f.bitCount = bits;
    f.compression = compression;
    f.palette = handPalette(1 << bits, true);
    f.pixels = stream;
    return assembleBmp(f);
}

std::vector<BadCase> badCases() {
    return {
        {"empty", [] { return Bytes{}; }},
        {"signature_only", [] { return Bytes{'B', 'M'}; }},
        {"file_header_only", [] { Bytes f = info24(); f.resize(14); return f; }},
        {"signature_BA", [] { return patched16(info24(), 0, 'B' | 'A' << 8); }},
        {"header_size_0", [] { return patched32(info24(), OFF_HEADER_SIZE, 0); }},
        {"header_size_11", [] { return patched32(info24(), OFF_HEADER_SIZE, 11); }},
        {"header_size_39", [] { return patched32(info24(), OFF_HEADER_SIZE, 39); }},
        {"header_size_41", [] { return patched32(info24(), OFF_HEADER_SIZE, 41); }},
        {"header_size_64", [] { return patched32(info24(), OFF_HEADER_SIZE, 64); }},
        {"header_size_huge", [] { return patched32(info24(), OFF_HEADER_SIZE, 0xFFFFFFF0); }},
        {"header_124_in_short_file",
         [] { Bytes f = buildBmpVariant("info24-v124", 1, 1); f.resize(14 + 100); return f; }},
        {"planes_0", [] { return patched16(info24(), OFF_PLANES, 0); }},
        {"planes_2", [] { return patched16(info24(), OFF_PLANES, 2); }},
        {"bits_0", [] { return patched16(info24(), OFF_BITS, 0); }},
        {"bits_2", [] { return patched16(info8(), OFF_BITS, 2); }},
        {"bits_7", [] { return patched16(info8(), OFF_BITS, 7); }},
        {"bits_64", [] { return patched16(info24(), OFF_BITS, 64); }},
        {"core_bits_16", [] { return patched16(buildBmpVariant("core24", 2, 2), 24, 16); }},
        {"core_bits_32", [] { return patched16(buildBmpVariant("core24", 2, 2), 24, 32); }},
        {"core_planes_0", [] { return patched16(buildBmpVariant("core24", 2, 2), 22, 0); }},
        {"core_width_0", [] { return patched16(buildBmpVariant("core8", 2, 2), 18, 0); }},
        {"compression_jpeg", [] { return patched32(info24(), OFF_COMPRESSION, 4); }},
        {"compression_png", [] { return patched32(info24(), OFF_COMPRESSION, 5); }},
        {"compression_alpha_bitfields",
         [] { return patched32(buildBmpVariant("info32-bitfields", 2, 2), OFF_COMPRESSION, 6); }},
        {"compression_huge", [] { return patched32(info24(), OFF_COMPRESSION, 0xFFFFFFFF); }},
        {"rle8_at_4_bits", [] { return patched16(buildBmpVariant("rle8", 4, 2), OFF_BITS, 4); }},
        {"rle4_at_8_bits", [] { return patched16(buildBmpVariant("rle4", 4, 2), OFF_BITS, 8); }},
        {"bitfields_at_24_bits", [] { return patched32(info24(), OFF_COMPRESSION, 3); }},
        {"bitfields_at_8_bits", [] { return patched32(info8(), OFF_COMPRESSION, 3); }},
        {"rle8_top_down", [] { return patched32(buildBmpVariant("rle8", 4, 2), OFF_HEIGHT,
                                                uint32_t(-2)); }},
        {"width_0", [] { return patched32(info24(), OFF_WIDTH, 0); }},
        {"height_0", [] { return patched32(info24(), OFF_HEIGHT, 0); }},
        {"width_negative", [] { return patched32(info24(), OFF_WIDTH, uint32_t(-3)); }},
        {"width_int_min", [] { return patched32(info24(), OFF_WIDTH, 0x80000000u); }},
        {"height_int_min", [] { return patched32(info24(), OFF_HEIGHT, 0x80000000u); }},
        {"rle_width_32769", [] { return rleEmpty(32769, 1); }},
        {"rle_height_32769", [] { return rleEmpty(1, 32769); }},
        {"rle_pixels_over_2_pow_28", [] { return rleEmpty(32768, 8193); }},
        {"rle_pixels_just_over_2_pow_28", [] { return rleEmpty(16385, 16384); }},
        {"rle_width_height_int_max", [] { return rleEmpty(0x7FFFFFFF, 0x7FFFFFFF); }},
        {"width_height_bpp_overflow", [] {
             Bytes f = patched32(buildBmpVariant("info32", 1, 1), OFF_WIDTH, 0x40000000);
             return patched32(f, OFF_HEIGHT, 0x40000001);
         }},
        {"offset_past_end",
         [] { Bytes f = info24(); return patched32(f, OFF_DATA_OFFSET, uint32_t(f.size() + 1)); }},
        {"offset_at_end",
         [] { Bytes f = info24(); return patched32(f, OFF_DATA_OFFSET, uint32_t(f.size())); }},
        {"offset_huge", [] { return patched32(info24(), OFF_DATA_OFFSET, 0xFFFFFFFF); }},
        {"offset_0", [] { return patched32(info24(), OFF_DATA_OFFSET, 0); }},
        {"offset_inside_header", [] { return patched32(info24(), OFF_DATA_OFFSET, 30); }},
        {"offset_inside_palette", [] { return patched32(info8(), OFF_DATA_OFFSET, 54 + 100); }},
        {"offset_inside_masks",
         [] { return patched32(buildBmpVariant("info16-565", 2, 2), OFF_DATA_OFFSET, 60); }},
        {"palette_count_past_file", [] {
             // 2 of the declared 200 entries are present; the pixel data follow them.
             BmpFields f;
             f.width = 2;
             f.bitCount = 8;
             f.colorsUsed = 200;
             f.palette = handPalette(2, true);
             f.pixels = {0, 1, 0, 0};
             return assembleBmp(f);
         }},
        {"palette_cut_by_file_end",
         [] { Bytes f = info8(); f.resize(54 + 512); return f; }},
        {"colors_used_above_2_pow_bits",
         [] { return patched32(info8(), OFF_COLORS_USED, 257); }},
        {"colors_used_huge", [] { return patched32(info8(), OFF_COLORS_USED, 0xFFFFFFFF); }},
        {"mask_not_contiguous", [] {
             Bytes f = buildBmpVariant("info16-565", 2, 2);
             return patched32(f, 54, 0xF0F0);
         }},
        {"mask_above_16_bits", [] {
             Bytes f = buildBmpVariant("info16-565", 2, 2);
             return patched32(f, 54, 0x1F800);
         }},
        {"masks_cut_by_file_end", [] {
             Bytes f = buildBmpVariant("info16-565", 2, 2);
             f.resize(54 + 8);
             return patched32(f, OFF_DATA_OFFSET, 54);
         }},
        {"rows_short_by_last_padding",
         [] { Bytes f = info24(); f.resize(f.size() - 1); return f; }},
        {"rle8_run_past_row_end", [] { return rle(1, 8, 4, 1, {5, 1, 0, 1}); }},
        {"rle8_second_run_past_row_end", [] { return rle(1, 8, 4, 1, {3, 1, 2, 1, 0, 1}); }},
        {"rle8_absolute_past_row_end",
         [] { return rle(1, 8, 4, 1, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}); }},
        {"rle8_delta_past_right", [] { return rle(1, 8, 4, 1, {2, 1, 0, 2, 3, 0, 0, 1}); }},
        {"rle8_delta_past_top", [] { return rle(1, 8, 4, 2, {0, 2, 0, 3, 0, 1}); }},
        {"rle8_run_above_image", [] { return rle(1, 8, 4, 1, {4, 1, 0, 0, 1, 1, 0, 1}); }},
        {"rle8_end_of_line_past_image", [] { return rle(1, 8, 4, 1, {0, 0, 0, 0, 0, 1}); }},
        {"rle8_no_end_of_bitmap", [] { return rle(1, 8, 4, 1, {4, 1, 0, 0}); }},
        {"rle8_stream_ends_mid_pair", [] { return rle(1, 8, 4, 1, {4}); }},
        {"rle8_empty_stream", [] { return rle(1, 8, 4, 1, {}); }},
        {"rle8_absolute_data_cut", [] { return rle(1, 8, 8, 1, {0, 5, 1, 2}); }},
        {"rle8_absolute_pad_cut", [] { return rle(1, 8, 8, 1, {0, 3, 1, 2, 3}); }},
        {"rle8_delta_cut", [] { return rle(1, 8, 4, 2, {0, 2, 1}); }},
        {"rle4_run_past_row_end", [] { return rle(2, 4, 4, 1, {5, 0x12, 0, 1}); }},
        {"rle4_absolute_past_row_end",
         [] { return rle(2, 4, 4, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}); }},
        {"rle4_absolute_data_cut", [] { return rle(2, 4, 8, 1, {0, 6, 0x12, 0x34}); }},
    };
}

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, GivesNull) {
    const Bytes file = GetParam().make();
    EXPECT_EQ(decodeAll(file), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(DecodeArguments, NullPointerGivesNull) {
    EXPECT_EQ(decodeBitmap(nullptr, 0), nullptr);
    EXPECT_EQ(decodeBitmap(nullptr, 100), nullptr);
}

// The caps are limits, not margins: the largest side and a large empty RLE image decode.
TEST(Limits, LargestSideDecodes) {
    const Bytes rgb(32768 * 3, 0x42);
    ImagePtr wide = decodeAll(encodeBmp24(32768, 1, rgb));
    EXPECT_TRUE(hasPixels(wide.get(), 32768, 1, rgb));
    ImagePtr tall = decodeAll(encodeBmp24(1, 32768, rgb));
    EXPECT_TRUE(hasPixels(tall.get(), 1, 32768, rgb));
    Bytes over = encodeBmp24(32769, 1, Bytes(32769 * 3, 0x42));
    EXPECT_EQ(decodeAll(over), nullptr);
}

TEST(Limits, RleImageWithoutRunsIsBlack) {
    ImagePtr image = decodeAll(rleEmpty(32768, 256));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(hasPixels(image.get(), 32768, 256, Bytes(size_t(32768) * 256 * 3, 0)));
}

// ---------------------------------------------------------------------------------------
// Sweeps over every variant: each truncation gives null, and no single-byte change makes
// the decoder read or write out of bounds (the sanitizer build is the judge of that).

class VariantSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(VariantSweep, EveryTruncationGivesNull) {
    const Bytes file = buildBmpVariant(GetParam(), 6, 7);
    ASSERT_NE(decodeAll(file), nullptr);
    for (size_t n = 0; n < file.size(); ++n) EXPECT_EQ(decodePrefix(file, n), nullptr) << n;
}

TEST_P(VariantSweep, ChangedBytesStayInBounds) {
    const Bytes file = buildBmpVariant(GetParam(), 5, 3);
    for (size_t at = 0; at < file.size(); ++at) {
        for (int change : {0x00, 0xFF, 0x80, -1}) {
            Bytes f = file;
            f[at] = change < 0 ? uint8_t(f[at] + 1) : uint8_t(change);
            ImagePtr image = decodeAll(f);
            if (image == nullptr) continue;
            ASSERT_NE(image->data, nullptr);
            EXPECT_GT(image->width, 0);
            EXPECT_GT(image->height, 0);
            // Touch every output byte so the sanitizer checks the block's full size.
            volatile unsigned sum = 0;
            for (size_t i = 0; i < size_t(image->width) * size_t(image->height) * 3; ++i)
                sum = sum + image->data[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllVariants, VariantSweep, ::testing::ValuesIn(bmpVariantNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                             return testName(p.param);
                         });

// ---------------------------------------------------------------------------------------
// Loading by file name.

class LoadFile : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("bitmap_tests_" + std::to_string(getpid()) + "_" + info->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(LoadFile, ReadsFileWrittenByBmpWriter) {
    const int w = 21, h = 6;
    Bytes rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 31 + 7);
    ASSERT_TRUE(writeBmp24(path("t.bmp"), w, h, rgb));
    ImagePtr image(auxDIBImageLoadA(path("t.bmp").c_str()));
    EXPECT_TRUE(hasPixels(image.get(), w, h, rgb));
}

// Larger than the first read piece, so the file is read in several reads into a grown buffer.
TEST_F(LoadFile, ReadsFileLargerThanOneReadPiece) {
    const BmpCase c = buildBmpCase("info32", 300, 300);
    FILE* f = std::fopen(path("big.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(c.file.data(), 1, c.file.size(), f), c.file.size());
    ASSERT_EQ(std::fclose(f), 0);
    ImagePtr image(auxDIBImageLoadA(path("big.bmp").c_str()));
    EXPECT_TRUE(hasPixels(image.get(), 300, 300, c.rgb));
}

TEST_F(LoadFile, UnreadableNamesGiveNull) {
    EXPECT_EQ(auxDIBImageLoadA(path("missing.bmp").c_str()), nullptr);
    EXPECT_EQ(auxDIBImageLoadA(dir.string().c_str()), nullptr);  // a directory
    EXPECT_EQ(auxDIBImageLoadA(""), nullptr);
    EXPECT_EQ(auxDIBImageLoadA(nullptr), nullptr);
    FILE* f = std::fopen(path("empty.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(auxDIBImageLoadA(path("empty.bmp").c_str()), nullptr);
}

}  // namespace
