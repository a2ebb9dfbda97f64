// SPDX-License-Identifier: MIT
// Per-pixel comparison of two pictures of the same size.
#pragma once

#include <cstdint>

#include "texture3ds/png_image.h"

struct ImageDifference {
    bool sameSize = false;
    int64_t differing = 0;  // pixels with a channel that differs by more than the tolerance
    int maxDelta = 0;       // largest channel difference over all pixels
    // Box around the differing pixels, in picture coordinates (x right, y down from the
    // top row), inclusive; meaningful only when `differing` is not 0.
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

// A pixel differs when one of its three channels differs by more than `tolerance`.
ImageDifference compareImages(const RgbImage& a, const RgbImage& b, int tolerance);

// Pixels of `b` where it differs from `a`, white on a darkened copy of `a`.
RgbImage differenceImage(const RgbImage& a, const RgbImage& b, int tolerance);
