// SPDX-License-Identifier: MIT
// Decoding of every texture format, with the rows delivered bottom first and the pixel
// budget honoured, and the single-folder lookup (exact name, then a case-insensitive match).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writers3ds/bmp_writer.h"
#include "texture_writers/sgi_writer.h"
#include "stb_image_write.h"
#include "test_support/test_dir.h"
#include "texture3ds/texture_files.h"

namespace {

// Encodes one small picture, red above blue, in six formats in memory and decodes each through
// decodeTexture, checking the row order and the pixel budget. The encoders want their rows in
// different orders, so flipRows prepares the ones that start at the bottom. Further tests cover
// dropped alpha and bytes that must be refused. The rest works on names: findTextureFile is run on
// files written to a test folder, and directoryOf on plain strings.
const int SIDE = 16;

// Top half red, bottom half blue, as a picture (top row first).
std::vector<uint8_t> redOverBlue() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const bool top = y < SIDE / 2;
            rgb.push_back(top ? 255 : 0);
            rgb.push_back(0);
            rgb.push_back(top ? 0 : 255);
        }
    }
    return rgb;
}

// Copies whole rows from the last to the first, so the bytes within a pixel keep their order. The
// input must hold 16 rows of 48 bytes; the first one copied starts at 15 * 48 = 720.
std::vector<uint8_t> flipRows(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    for (int y = SIDE - 1; y >= 0; --y) {
        const auto row = rgb.begin() + y * SIDE * 3;
        out.insert(out.end(), row, row + SIDE * 3);
    }
    return out;
}

// The stb writers hand over their output through this callback, with the target vector as context.
// It appends because one image may arrive in several calls.
void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// GIF with a two-colour table (red, blue). The LZW stream sends a clear code before every
// pair of pixels, so the code width never grows past 3 bits and no string table is needed.
std::vector<uint8_t> encodeGif(const std::vector<uint8_t>& rgb) {
    // The low three bits of 0xF1 are 1, which means a table of 4 colours. Red is 0 and blue is 1;
    // the two black entries only fill it up. The final 2 is the minimum code size and must agree
    // with the codes below.
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', SIDE, 0, SIDE, 0, 0xF1, 0, 0,
                                255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0,
                                0x2C, 0, 0, 0, 0, SIDE, 0, SIDE, 0, 0, 2};
    // With 2-bit colours the values 0 to 3 are pixels, so clear and end take the next two, and
    // codes start 3 bits wide.
    const unsigned clear = 4;
    const unsigned end = 5;
    std::vector<unsigned> codes;
    for (size_t p = 0; p < rgb.size() / 3; ++p) {
        // After a clear the first pixel adds no table entry and the second adds entry 6, which 3
        // bits can still express. Longer groups would make the decoder widen its codes.
        if (p % 2 == 0) {
            codes.push_back(clear);
        }
        codes.push_back(rgb[p * 3] == 255 ? 0u : 1u);
    }
    codes.push_back(end);
    std::vector<uint8_t> packed;
    unsigned bits = 0;
    unsigned held = 0;
    for (unsigned code : codes) {
        // Codes fill each byte from its lowest bit. A clear and two blue pixels, 4, 1, 1, give 4 +
        // 8 + 64 = 0x4C, and one bit is carried into the next byte.
        bits |= code << held;
        held += 3;
        while (held >= 8) {
            packed.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    }
    // The 256 pixels, 128 clears and one end code take 385 * 3 = 1155 bits, so 3 bits remain after
    // 144 bytes and need a byte of their own.
    if (held > 0) {
        packed.push_back(static_cast<uint8_t>(bits));
    }
    // GIF data comes in blocks led by a length byte, hence at most 255 bytes each. The 145 bytes
    // of this picture fit in one.
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
    }
    // An empty block ends the image data, and 0x3B then ends the file.
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// An unknown format name gives an empty vector, which the decoding test checks for before it goes
// on.
std::vector<uint8_t> encode(const std::string& format) {
    const std::vector<uint8_t> rgb = redOverBlue();
    std::vector<uint8_t> out;
    if (format == "bmp") {
        return encodeBmp24(SIDE, SIDE, flipRows(rgb));  // BMP rows are given bottom first
    }
    if (format == "sgi") {
        SgiPicture p;
        p.width = SIDE;
        p.height = SIDE;
        p.channels = 3;
        p.rle = true;
        const std::vector<uint8_t> bottomFirst = flipRows(rgb);
        // Each byte becomes one value. Channels stay interleaved, as writeSgi takes them.
        p.values.assign(bottomFirst.begin(), bottomFirst.end());
        return writeSgi(p);
    }
    if (format == "png") {
        stbi_write_png_to_func(appendToVector, &out, SIDE, SIDE, 3, rgb.data(), SIDE * 3);
    } else if (format == "tga") {
        stbi_write_tga_to_func(appendToVector, &out, SIDE, SIDE, 3, rgb.data());
    } else if (format == "jpg") {
        stbi_write_jpg_to_func(appendToVector, &out, SIDE, SIDE, 3, rgb.data(), 95);
    } else if (format == "gif") {
        out = encodeGif(rgb);
    }
    return out;
}

// Red and blue stay far apart even after JPEG's chroma rounding.
bool isBlue(const uint8_t* p) { return p[2] > 200 && p[0] < 60; }
// The limits exclude each other, so no pixel counts as both red and blue.
bool isRed(const uint8_t* p) { return p[0] > 200 && p[2] < 60; }

class DecodeFormat : public testing::TestWithParam<const char*> {};

TEST_P(DecodeFormat, DeliversTheBottomRowFirst) {
    const std::vector<uint8_t> bytes = encode(GetParam());
    ASSERT_FALSE(bytes.empty());
    TextureImage image;
    std::string error;
    ASSERT_TRUE(decodeTexture(bytes, image, error)) << error;
    ASSERT_EQ(image.width, SIDE);
    ASSERT_EQ(image.height, SIDE);
    ASSERT_EQ(image.rgb.size(), size_t{SIDE * SIDE * 3});
    for (int x = 0; x < SIDE; ++x) {
        EXPECT_TRUE(isBlue(&image.rgb[size_t(x) * 3])) << "first row, x " << x;
        // The last row starts at pixel 15 * 16 = 240, so swapped rows fail both this check and the
        // one above.
        EXPECT_TRUE(isRed(&image.rgb[(size_t(SIDE - 1) * SIDE + size_t(x)) * 3])) << "last row, x " << x;
    }
}

// The header's size decides: one pixel short of the image is refused before decoding.
TEST_P(DecodeFormat, HonoursThePixelBudget) {
    const std::vector<uint8_t> bytes = encode(GetParam());
    TextureImage image;
    std::string error;
    // The picture has 256 pixels: a budget of 255 refuses it and 256 lets it through, so the limit
    // itself is allowed.
    EXPECT_FALSE(decodeTexture(bytes, image, error, SIDE * SIDE - 1));
    EXPECT_NE(error.find("budget"), std::string::npos) << error;
    EXPECT_TRUE(decodeTexture(bytes, image, error, SIDE * SIDE)) << error;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, testing::Values("bmp", "sgi", "png", "tga", "jpg", "gif"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// Textures are RGB: alpha is dropped and the colour kept, never composed over black.
TEST(DecodeTexture, PngAlphaIsDroppedNotComposed) {
    // The first pixel has alpha 0 and must still come out as 200, 10, 20; blending over black
    // would turn it into 0, 0, 0.
    const std::vector<uint8_t> rgba = {200, 10, 20, 0, 30, 40, 250, 128, 1, 2, 3, 255, 90, 90, 90, 255};
    std::vector<uint8_t> png;
    stbi_write_png_to_func(appendToVector, &png, 2, 2, 4, rgba.data(), 8);
    TextureImage image;
    std::string error;
    ASSERT_TRUE(decodeTexture(png, image, error)) << error;
    // Bottom row first: the picture's second row, then its first.
    const std::vector<uint8_t> expected = {1, 2, 3, 90, 90, 90, 200, 10, 20, 30, 40, 250};
    EXPECT_EQ(image.rgb, expected);
}

TEST(DecodeTexture, RefusesBytesOfNoKnownFormat) {
    const std::vector<uint8_t> png = encode("png");
    // The cases are no bytes, a BMP signature with almost nothing behind it, filler, and a PNG cut
    // in half. A known signature alone is therefore not enough.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'B', 'M', 0, 0},
        std::vector<uint8_t>(300, 0xAB),
        std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Created anew for each case, so that an error text left by the previous one cannot
        // satisfy the check.
        TextureImage image;
        std::string error;
        EXPECT_FALSE(decodeTexture(cases[i], image, error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

struct LookupCase {
    const char* label;
    const char* name;
    std::vector<std::string> onDisk;
    const char* found;  // empty: not found
};

// Prints the name looked up, since the label is already part of the test's name.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FindTextureFile : public testing::TestWithParam<LookupCase> {};

TEST_P(FindTextureFile, PrefersTheExactNameThenAnyLetterCase) {
    const LookupCase& c = GetParam();
    TestDir dir;
    for (const std::string& name : c.onDisk) {
        ASSERT_TRUE(dir.write(name, {1, 2, 3}));
    }
    // Nothing found is reported as an empty string, not as the folder's path.
    const std::string expected = c.found[0] == '\0' ? std::string() : dir.file(c.found);
    EXPECT_EQ(findTextureFile(dir.path(), c.name), expected);
}

// Upper case sorts before lower case in byte order, so Wood.jpg wins over wood.JPG however the
// folder is listed. Cases with two spellings of one name need a file system that tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextureFile,
    testing::Values(LookupCase{"exact", "wood.jpg", {"wood.jpg"}, "wood.jpg"},
                    LookupCase{"upper_name_lower_file", "WOOD.JPG", {"wood.jpg"}, "wood.jpg"},
                    LookupCase{"mixed_case_file", "wood.jpg", {"Wood.JPG", "other.jpg"}, "Wood.JPG"},
                    LookupCase{"exact_beats_other_case", "wood.jpg", {"WOOD.JPG", "wood.jpg"}, "wood.jpg"},
                    LookupCase{"first_in_byte_order", "WOOD.jpg", {"wood.JPG", "Wood.jpg"}, "Wood.jpg"},
                    LookupCase{"no_prefix_or_suffix_match", "wood.jpg", {"wood.jpeg", "wood.jpg.bak"}, ""},
                    LookupCase{"empty_name", "", {"wood.jpg"}, ""}),
    [](const testing::TestParamInfo<LookupCase>& p) { return std::string(p.param.label); });

// The folder is not created, and the lookup must answer with an empty string as it does for a
// missing file.
TEST(FindTextureFile, MissingDirectoryFindsNothing) {
    TestDir dir;
    EXPECT_EQ(findTextureFile(dir.file("absent"), "wood.jpg"), "");
}

// A bare file name gives "." and a file in the root keeps "/", so the result is not empty in
// either case.
TEST(DirectoryOf, SplitsAtTheLastSlash) {
    EXPECT_EQ(directoryOf("bed29.3ds"), ".");
    EXPECT_EQ(directoryOf("models/bed29.3ds"), "models");
    EXPECT_EQ(directoryOf("/bed29.3ds"), "/");
    EXPECT_EQ(directoryOf("a/b/c.3ds"), "a/b");
}

}  // namespace
