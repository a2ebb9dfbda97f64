// SPDX-License-Identifier: MIT
// Fixed-seed hash noise and the RGB image the sample bitmaps are drawn into.
#pragma once

#include <cstdint>
#include <vector>

#include "sample_geometry.h"

namespace samples {

uint32_t hash3(int32_t x, int32_t y, uint32_t seed);
// hash3 as a number in [0, 1).
double hash01(int32_t x, int32_t y, uint32_t seed);
// Value noise that tiles with period (px, py) lattice cells, so textures repeat seamlessly.
double valueNoise(double x, double y, int px, int py, uint32_t seed);
// `octaves` of valueNoise, each at twice the frequency and half the weight of the last.
double fbm(double x, double y, int px, int py, uint32_t seed, int octaves);

struct Image {
    int w, h;
    std::vector<uint8_t> rgb;  // row 0 is texture t = 0 (the bitmap's bottom row)
    Image(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width * height * 3)) {}
    void set(int x, int y, double r, double g, double b) {
        uint8_t* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
        p[0] = static_cast<uint8_t>(clampd(r, 0, 255) + 0.5);
        p[1] = static_cast<uint8_t>(clampd(g, 0, 255) + 0.5);
        p[2] = static_cast<uint8_t>(clampd(b, 0, 255) + 0.5);
    }
};

}  // namespace samples
