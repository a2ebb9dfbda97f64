// SPDX-License-Identifier: MIT
#include "snapshot_png/image_compare.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Both buffers must hold exactly width * height * 3 bytes, not just share dimensions: pixelDelta
// indexes them without a bounds check and relies on this. The product is taken in size_t so that
// large pictures do not overflow int.
bool sameSize(const RgbImage& a, const RgbImage& b) {
    const size_t bytes = static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3;
    return a.width == b.width && a.height == b.height && a.rgb.size() == bytes &&
           b.rgb.size() == bytes;
}

// Largest channel difference of pixel `p`.
int pixelDelta(const RgbImage& a, const RgbImage& b, size_t p) {
    int delta = 0;
    for (size_t c = 0; c < 3; ++c) {
        delta = std::max(delta, std::abs(int(a.rgb[p * 3 + c]) - int(b.rgb[p * 3 + c])));
    }
    return delta;
}

}  // namespace

ImageDifference compareImages(const RgbImage& a, const RgbImage& b, int tolerance) {
    ImageDifference result;
    result.sameSize = sameSize(a, b);
    // The counts stay 0 here, so a caller has to look at sameSize before reading `differing == 0`
    // as equal pictures.
    if (!result.sameSize) {
        return result;
    }
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t p = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
            const int delta = pixelDelta(a, b, p);
            // Taken before the tolerance test, so small differences count too: a delta of 3 under
            // tolerance 5 gives maxDelta 3 with differing 0.
            result.maxDelta = std::max(result.maxDelta, delta);
            if (delta <= tolerance) {
                continue;
            }
            // The first differing pixel seeds the box; otherwise the initial zeros would hold minX
            // and minY at 0.
            if (result.differing == 0) {
                result.minX = result.maxX = x;
                result.minY = result.maxY = y;
            }
            result.minX = std::min(result.minX, x);
            result.maxX = std::max(result.maxX, x);
            result.minY = std::min(result.minY, y);
            result.maxY = std::max(result.maxY, y);
            ++result.differing;
        }
    }
    return result;
}

RgbImage differenceImage(const RgbImage& a, const RgbImage& b, int tolerance) {
    RgbImage out = a;
    if (!sameSize(a, b)) {
        return out;
    }
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t p = 0; p < pixels; ++p) {
        const bool differs = pixelDelta(a, b, p) > tolerance;
        for (size_t c = 0; c < 3; ++c) {
            uint8_t& v = out.rgb[p * 3 + c];
            // `out` began as a copy of `a`, so an unchanged channel of 200 becomes 50.
            v = differs ? uint8_t{255} : static_cast<uint8_t>(v / 4);
        }
    }
    return out;
}
