// SPDX-License-Identifier: MIT
// The one 8-bit RGB image type. Its row order is part of the type, so that a picture read
// from GL or decoded for a texture (bottom row first) cannot reach a writer that wants the
// top row first without being turned.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

enum class RowOrder {
    TopFirst,     // the picture's top row first: PNG's order
    BottomFirst,  // the picture's bottom row first: the row texture coordinate t = 0 addresses,
                  // the order glReadPixels and the bitmap loader deliver
};

constexpr RowOrder opposite(RowOrder rows) {
    return rows == RowOrder::TopFirst ? RowOrder::BottomFirst : RowOrder::TopFirst;
}

// width x height pixels, 3 bytes each (red, green, blue), rows tightly packed, in the order
// `Rows` names.
template <RowOrder Rows>
struct RgbPixels {
    static constexpr RowOrder rows = Rows;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Pictures: PNG files, the snapshot's and the window's captures.
using RgbImage = RgbPixels<RowOrder::TopFirst>;
// Decoded textures, ready for glTexImage2D and gluBuild2DMipmaps.
using TextureImage = RgbPixels<RowOrder::BottomFirst>;

// The same pixels in the other row order, turned in place in the buffer taken over.
template <RowOrder Rows>
RgbPixels<opposite(Rows)> withRowsTurned(RgbPixels<Rows>&& image) {
    RgbPixels<opposite(Rows)> out;
    out.width = image.width;
    out.height = image.height;
    out.rgb = std::move(image.rgb);
    const size_t row = static_cast<size_t>(out.width) * 3;
    for (int y = 0; y < out.height / 2; ++y) {
        uint8_t* top = out.rgb.data() + static_cast<size_t>(y) * row;
        uint8_t* bottom = out.rgb.data() + static_cast<size_t>(out.height - 1 - y) * row;
        std::swap_ranges(top, top + row, bottom);
    }
    return out;
}
