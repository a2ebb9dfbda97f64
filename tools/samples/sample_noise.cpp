// SPDX-License-Identifier: MIT
#include "sample_noise.h"

#include <cmath>

namespace samples {

uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash the same way
    // everywhere.
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
double hash01(int32_t x, int32_t y, uint32_t seed) { return (hash3(x, y, seed) & 0xFFFFFF) / double(0x1000000); }

double valueNoise(double x, double y, int px, int py, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto g = [&](int32_t a, int32_t b) {
        // The remainder of a negative number is negative in C++, hence the second step: a = -1
        // with px = 4 gives -1, then 3.
        return hash01(((a % px) + px) % px, ((b % py) + py) % py, seed);
    };
    return mix(mix(g(ix, iy), g(ix + 1, iy), tx), mix(g(ix, iy + 1), g(ix + 1, iy + 1), tx), ty);
}
double fbm(double x, double y, int px, int py, uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, px, py, seed + static_cast<uint32_t>(o));
        norm += amp;
        x *= 2;
        y *= 2;
        // The periods double along with the coordinates; otherwise the finer octaves would repeat
        // inside the tile.
        px *= 2;
        py *= 2;
        amp *= 0.5;
    }
    // Dividing by the summed weights, 0.875 for three octaves, keeps the result in valueNoise's
    // range. octaves must be at least 1.
    return sum / norm;
}

}  // namespace samples
