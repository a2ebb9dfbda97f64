// SPDX-License-Identifier: MIT
// GIF frames on their logical screen: a frame's offset, interlaced row order, clipping at the
// screen's edge and extension blocks before the frame, each pixel checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "texture3ds/texture_files.h"

namespace {

const int SCREEN_W = 6;
const int SCREEN_H = 8;

// Colour of palette index i.
uint8_t red(unsigned i) { return static_cast<uint8_t>(i * 80); }
uint8_t blue(unsigned i) { return static_cast<uint8_t>(255 - i * 80); }

struct Frame {
    const char* name;
    int left, top, width, height;
    bool interlaced;
};

void PrintTo(const Frame& f, std::ostream* os) { *os << f.name; }

unsigned indexAt(int x, int y) { return static_cast<unsigned>((x + 2 * y) % 4); }

// Rows of an interlaced frame in stored order: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<int> storedRows(const Frame& f) {
    std::vector<int> rows;
    if (!f.interlaced) {
        for (int y = 0; y < f.height; ++y) rows.push_back(y);
        return rows;
    }
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < f.height; y += steps[pass]) rows.push_back(y);
    }
    return rows;
}

// The LZW stream sends a clear code before every pair of pixels, so codes stay 3 bits wide.
std::vector<uint8_t> encode(const Frame& f) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', SCREEN_W, 0, SCREEN_H, 0, 0xF1, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
        out.insert(out.end(), {red(i), 0, blue(i)});
    }
    // A graphic control extension and a comment, both to be skipped.
    out.insert(out.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    out.insert(out.end(), {0x2C, uint8_t(f.left), 0, uint8_t(f.top), 0, uint8_t(f.width), 0, uint8_t(f.height), 0,
                           uint8_t(f.interlaced ? 0x40 : 0), 2});
    std::vector<unsigned> codes;
    int n = 0;
    for (int y : storedRows(f)) {
        for (int x = 0; x < f.width; ++x, ++n) {
            if (n % 2 == 0) codes.push_back(4);
            codes.push_back(indexAt(x, y));
        }
    }
    codes.push_back(5);
    std::vector<uint8_t> packed;
    unsigned bits = 0;
    unsigned held = 0;
    for (unsigned code : codes) {
        bits |= code << held;
        for (held += 3; held >= 8; held -= 8, bits >>= 8) packed.push_back(static_cast<uint8_t>(bits));
    }
    if (held > 0) packed.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), {0, 0x3B});
    return out;
}

class GifFrame : public testing::TestWithParam<Frame> {};

TEST_P(GifFrame, LandsWhereItsDescriptorPutsIt) {
    const Frame& f = GetParam();
    TextureImage image;
    std::string error;
    ASSERT_TRUE(decodeTexture(encode(f), image, error)) << error;
    ASSERT_EQ(image.width, SCREEN_W);
    ASSERT_EQ(image.height, SCREEN_H);
    for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
            const int fx = x - f.left;
            const int fy = y - f.top;
            const bool inside = fx >= 0 && fx < f.width && fy >= 0 && fy < f.height;
            const unsigned i = inside ? indexAt(fx, fy) : 0;
            // Rows bottom first; the screen outside the frame is black.
            const uint8_t* p = &image.rgb[(size_t(SCREEN_H - 1 - y) * SCREEN_W + size_t(x)) * 3];
            EXPECT_EQ(p[0], inside ? red(i) : 0) << x << "," << y;
            EXPECT_EQ(p[2], inside ? blue(i) : 0) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, GifFrame,
                         testing::Values(Frame{"whole_screen", 0, 0, SCREEN_W, SCREEN_H, false},
                                         Frame{"interlaced_whole", 0, 0, SCREEN_W, SCREEN_H, true},
                                         Frame{"offset_interlaced", 1, 2, 4, 5, true},
                                         Frame{"clipped_at_the_edges", 4, 5, 4, 6, false}),
                         [](const testing::TestParamInfo<Frame>& p) { return std::string(p.param.name); });

TEST(GifFrame, RefusesAFileWithoutAFrame) {
    std::vector<uint8_t> bytes = encode(Frame{"", 0, 0, 2, 2, false});
    const size_t descriptor = 13 + 12 + 15;
    bytes.resize(descriptor);
    bytes.push_back(0x3B);
    TextureImage image;
    std::string error;
    EXPECT_FALSE(decodeTexture(bytes, image, error));
    EXPECT_NE(error.find("GIF"), std::string::npos) << error;
}

}  // namespace
