// SPDX-License-Identifier: MIT
// Turning an image's rows: every row lands at its mirrored place, the middle row of an odd
// height stays, and turning twice gives the image back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "texture3ds/rgb_image.h"

namespace {

struct Size {
    int width;
    int height;
};

class RowsTurned : public testing::TestWithParam<Size> {};

TEST_P(RowsTurned, EveryRowAtItsMirroredPlace) {
    const Size size = GetParam();
    TextureImage bottomFirst;
    bottomFirst.width = size.width;
    bottomFirst.height = size.height;
    // Each byte says its row and place, so a row moved whole or in part to a wrong place shows.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width * 3; ++x) bottomFirst.rgb.push_back(uint8_t(y * 16 + x));
    const std::vector<uint8_t> original = bottomFirst.rgb;

    RgbImage topFirst = withRowsTurned(std::move(bottomFirst));
    static_assert(decltype(topFirst)::rows == RowOrder::TopFirst, "a bottom-first image turns top first");
    ASSERT_EQ(topFirst.width, size.width);
    ASSERT_EQ(topFirst.height, size.height);
    ASSERT_EQ(topFirst.rgb.size(), original.size());
    const size_t row = size_t(size.width) * 3;
    for (int y = 0; y < size.height; ++y)
        for (size_t x = 0; x < row; ++x)
            EXPECT_EQ(topFirst.rgb[size_t(y) * row + x], original[size_t(size.height - 1 - y) * row + x])
                << "row " << y << " byte " << x;

    const TextureImage back = withRowsTurned(std::move(topFirst));
    EXPECT_EQ(back.rgb, original);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RowsTurned,
                         testing::Values(Size{0, 0}, Size{3, 1}, Size{2, 2}, Size{4, 3}, Size{1, 5}));

}  // namespace
