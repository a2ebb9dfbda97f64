// SPDX-License-Identifier: MIT
// SGI images: every variant our writer makes decodes pixel for pixel, malformed files are
// refused with a reason, and the pixel budget stops a large image before its pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture3ds/sgi_image.h"
#include "texture_writers/sgi_writer.h"
#include "texture3ds/texture_files.h"

namespace {

// Checks the SGI decoder by going from generated pictures to bytes and back. A Variant feeds
// pattern, writeSgi turns the picture into a file, and decodeTexture must return what expectedRgb
// works out from the same values. The refusal cases start from the valid bytes of smallRle, let a
// function damage them and look for the matching reason in the error text. Their byte positions
// rest on the table constants, so a change to the height or channels of smallRle has to be carried
// into those. The last test sets the pixel budget against the size in the header.
struct Variant {
    const char* name;
    uint32_t channels;
    uint32_t bytesPerChannel;
    uint32_t dimension;
    bool rle;
    uint32_t width;
    uint32_t height;
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Values with runs of every length (RLE repeat runs, literal runs and the 127 limit), distinct
// per channel, spread over the whole range so that 16-bit high bytes vary.
SgiPicture pattern(const Variant& v) {
    SgiPicture p;
    p.width = v.width;
    // A dimension of 1 means a single row, so the variant's height is overridden here.
    p.height = v.dimension == 1 ? 1 : v.height;
    p.channels = v.channels;
    p.bytesPerChannel = v.bytesPerChannel;
    p.dimension = v.dimension;
    p.rle = v.rle;
    const uint32_t top = v.bytesPerChannel == 2 ? 65535 : 255;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            for (uint32_t c = 0; c < p.channels; ++c) {
                // The divisor runs from 1 to 5 and sets how many neighbouring pixels share a
                // value. For y = 1 and c = 2 it is 4, so x = 0 to 3 all give 0 + 11 + 142 = 153.
                const uint32_t run = (x / (1 + (y + c) % 5)) * 37 + y * 11 + c * 71;
                // Past x = 140 a channel stays at 7 * c, which gives the 300-pixel rows 159 equal
                // values, more than one run of 127 can hold. Elsewhere the product wraps at 32
                // bits, and the remainder keeps it within 0 to top.
                p.values.push_back(static_cast<uint16_t>((x > 140 ? 7 * c : run * 2654435761u >> 7) % (top + 1)));
            }
        }
    }
    return p;
}

// What the decoder must give: grey for one or two channels, alpha dropped, high bytes.
std::vector<uint8_t> expectedRgb(const SgiPicture& p) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < size_t{p.width} * p.height; ++i) {
        for (uint32_t k = 0; k < 3; ++k) {
            // With one or two channels k is ignored, so value 0 fills red, green and blue. With
            // four, index 3 is not read.
            const uint32_t c = p.channels <= 2 ? 0 : k;
            const uint32_t v = p.values[i * p.channels + c];
            // A 16-bit 0x1234 becomes 0x12, the high byte and not a rounded value.
            rgb.push_back(static_cast<uint8_t>(p.bytesPerChannel == 2 ? v >> 8 : v));
        }
    }
    return rgb;
}

class SgiRoundTrip : public testing::TestWithParam<Variant> {};

TEST_P(SgiRoundTrip, DecodesEveryPixel) {
    const SgiPicture picture = pattern(GetParam());
    TextureImage image;
    std::string error;
    ASSERT_TRUE(decodeTexture(writeSgi(picture), image, error)) << error;
    EXPECT_EQ(image.width, int(picture.width));
    EXPECT_EQ(image.height, int(picture.height));
    EXPECT_EQ(image.rgb, expectedRgb(picture));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SgiRoundTrip,
    testing::Values(Variant{"bw_dimension1", 1, 1, 1, false, 300, 1}, Variant{"bw_dimension1_rle", 1, 1, 1, true, 300, 1},
                    Variant{"bw_dimension2", 1, 1, 2, false, 17, 9}, Variant{"bw_dimension2_rle", 1, 1, 2, true, 17, 9},
                    Variant{"bw", 1, 1, 3, false, 200, 5}, Variant{"bw_rle", 1, 1, 3, true, 200, 5},
                    Variant{"grey_alpha", 2, 1, 3, false, 31, 7}, Variant{"grey_alpha_rle", 2, 1, 3, true, 31, 7},
                    Variant{"rgb", 3, 1, 3, false, 160, 6}, Variant{"rgb_rle", 3, 1, 3, true, 160, 6},
                    Variant{"rgba", 4, 1, 3, false, 33, 12}, Variant{"rgba_rle", 4, 1, 3, true, 33, 12},
                    Variant{"bw_16", 1, 2, 3, false, 150, 4}, Variant{"bw_16_rle", 1, 2, 3, true, 150, 4},
                    Variant{"grey_alpha_16_rle", 2, 2, 3, true, 20, 3},
                    Variant{"rgb_16", 3, 2, 3, false, 145, 5}, Variant{"rgb_16_rle", 3, 2, 3, true, 145, 5},
                    Variant{"rgba_16", 4, 2, 3, false, 9, 9}, Variant{"rgba_16_rle", 4, 2, 3, true, 9, 9},
                    Variant{"one_pixel_rle", 3, 1, 3, true, 1, 1}),
    [](const testing::TestParamInfo<Variant>& p) { return std::string(p.param.name); });

// A 4x2 RGB RLE image whose bytes the cases below break.
SgiPicture smallRle() {
    SgiPicture p = pattern(Variant{"", 3, 1, 3, true, 4, 2});
    return p;
}

// Overwrites four bytes in place, highest first as SGI files store numbers: v = 1 writes 0, 0, 0,
// 1. The vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

// The function edits the valid file in place, and the reason is only a part of the expected
// message. A lambda fits the pointer as long as it captures nothing.
struct Malformed {
    const char* name;
    void (*breakIt)(std::vector<uint8_t>&);
    const char* reason;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

const size_t TABLES = 512;
const size_t ROWS = 6;  // 2 rows x 3 channels
// Each channel row has a 4-byte start and a 4-byte length, all starts before all lengths, so the
// data begins at 512 + 6 * 8 = 560.
const size_t FIRST_ROW = TABLES + ROWS * 8;

class SgiMalformed : public testing::TestWithParam<Malformed> {};

// Every case damages a newly written file, so no edit carries over. A refused file must also leave
// the image without pixels.
TEST_P(SgiMalformed, IsRefusedWithItsReason) {
    std::vector<uint8_t> bytes = writeSgi(smallRle());
    GetParam().breakIt(bytes);
    TextureImage image;
    std::string error;
    EXPECT_FALSE(decodeTexture(bytes, image, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_TRUE(image.rgb.empty());
}

// Each edit leaves the earlier checks satisfied, so that its own reason is reported. Cutting at
// 532 ends inside the 48 bytes of tables. The length 0xFFFFFFF0 added to a start of 560 would wrap
// to 544 in 32 bits and seem to lie inside the file. The byte 0x85 announces 5 values for a row of
// 4, and 0x00 ends a row before it has any. The verbatim case needs 512 + 24 bytes and gets one
// fewer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SgiMalformed,
    testing::Values(
        Malformed{"header_cut", [](std::vector<uint8_t>& b) { b.resize(300); }, "header cut short"},
        Malformed{"storage_unknown", [](std::vector<uint8_t>& b) { b[2] = 2; }, "storage kind 2"},
        Malformed{"three_bytes_per_channel", [](std::vector<uint8_t>& b) { b[3] = 3; }, "3 bytes per channel"},
        Malformed{"dimension_zero", [](std::vector<uint8_t>& b) { b[5] = 0; }, "dimension 0"},
        Malformed{"dimension_four", [](std::vector<uint8_t>& b) { b[5] = 4; }, "dimension 4"},
        Malformed{"width_zero", [](std::vector<uint8_t>& b) { b[6] = b[7] = 0; }, "without pixels"},
        Malformed{"height_zero", [](std::vector<uint8_t>& b) { b[8] = b[9] = 0; }, "without pixels"},
        Malformed{"no_channels", [](std::vector<uint8_t>& b) { b[10] = b[11] = 0; }, "0 channels"},
        Malformed{"five_channels", [](std::vector<uint8_t>& b) { b[11] = 5; }, "5 channels"},
        Malformed{"colour_map", [](std::vector<uint8_t>& b) { b[107] = 3; }, "colour-map"},
        Malformed{"tables_cut", [](std::vector<uint8_t>& b) { b.resize(TABLES + 20); }, "tables cut short"},
        Malformed{"row_start_past_end", [](std::vector<uint8_t>& b) { put32(b, TABLES + 4, 0xFFFFFF00u); },
                  "outside the file"},
        Malformed{"row_length_past_end", [](std::vector<uint8_t>& b) { put32(b, TABLES + ROWS * 4, 0xFFFFFFF0u); },
                  "outside the file"},
        Malformed{"row_length_short", [](std::vector<uint8_t>& b) { put32(b, TABLES + ROWS * 4, 1); },
                  "passes the end of its data"},
        Malformed{"row_length_zero", [](std::vector<uint8_t>& b) { put32(b, TABLES + ROWS * 4, 0); },
                  "ends before the row is full"},
        Malformed{"run_past_row", [](std::vector<uint8_t>& b) { b[FIRST_ROW] = 0x85; }, "passes the end of its row"},
        Malformed{"early_end_mark", [](std::vector<uint8_t>& b) { b[FIRST_ROW] = 0x00; }, "ends before the row is full"},
        Malformed{"verbatim_cut", [](std::vector<uint8_t>& b) { b[2] = 0; b.resize(512 + 4 * 2 * 3 - 1); },
                  "pixel data cut short"}),
    [](const testing::TestParamInfo<Malformed>& p) { return std::string(p.param.name); });

TEST(SgiBudget, RefusesFromTheHeaderAlone) {
    // The header claims 4096 x 4096 pixels, far more than the file holds and the budget allows.
    std::vector<uint8_t> bytes = writeSgi(smallRle());
    // Bytes 6 and 7 are the width, 8 and 9 the height, high byte first: 0x1000 is 4096. The tables
    // for that height would be missing too, so the budget message shows which check comes first.
    bytes[6] = bytes[8] = 0x10;
    bytes[7] = bytes[9] = 0;
    TextureImage image;
    std::string error;
    EXPECT_FALSE(decodeTexture(bytes, image, error, 1000000));
    EXPECT_NE(error.find("pixel budget"), std::string::npos) << error;
    // Within the budget the same small image decodes.
    EXPECT_TRUE(decodeTexture(writeSgi(smallRle()), image, error, 8)) << error;
    // The budget counts pixels, not channel values: 4 * 2 = 8 passes at 8 and fails at 7.
    EXPECT_FALSE(decodeTexture(writeSgi(smallRle()), image, error, 7));
}

}  // namespace
