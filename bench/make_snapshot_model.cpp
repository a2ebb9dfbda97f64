// SPDX-License-Identifier: MIT
// Writes the benchmark's model: one textured torus of 57 x 57 vertices (about 150 KB of
// 3DS) and its 64 x 64 checker bitmap beside it.
//
//   snapshot-bench-model DIR      writes DIR/bench-torus.3ds and DIR/checker.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "writers3ds/bmp_writer.h"
#include "writers3ds/chunk_writer.h"

namespace {

// Builds a closed torus and a two-colour checker image and saves them side by side. The scene's
// material links the two: the object names the material, and the material names the bitmap without
// a directory, so both files belong in the same one. main writes the model first and the bitmap
// only if that succeeded.
const int RING = 57;  // vertices around each of the torus's two circles
const int CHECKER = 64;

std::vector<uint8_t> checker() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < CHECKER; ++y) {
        for (int x = 0; x < CHECKER; ++x) {
            // Squares of 8 x 8 pixels, eight to a side; pixel (8, 0) gives 1 + 0, which is odd and
            // therefore dark.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            rgb.push_back(light ? 230 : 40);
            rgb.push_back(light ? 200 : 90);
            rgb.push_back(light ? 60 : 160);
        }
    }
    return rgb;
}

SceneObject torus() {
    const double pi = 3.14159265358979323846;
    SceneObject object;
    object.name = "torus";
    object.materialName = "checker";
    for (int i = 0; i < RING; ++i) {
        // Dividing by RING - 1 = 56 makes the last ring of vertices coincide with the first, apart
        // from rounding. The doubled vertices let the seam carry both texture coordinates, 0 and
        // 4.
        const double a = 2 * pi * i / (RING - 1);
        for (int j = 0; j < RING; ++j) {
            const double b = 2 * pi * j / (RING - 1);
            const double r = 3.0 + 1.2 * std::cos(b);
            object.positions.push_back(static_cast<float>(r * std::cos(a)));
            object.positions.push_back(static_cast<float>(r * std::sin(a)));
            object.positions.push_back(static_cast<float>(1.2 * std::sin(b)));
            object.texCoords.push_back(static_cast<float>(4.0 * i / (RING - 1)));
            object.texCoords.push_back(static_cast<float>(2.0 * j / (RING - 1)));
        }
    }
    for (int i = 0; i + 1 < RING; ++i) {
        for (int j = 0; j + 1 < RING; ++j) {
            const auto v = [](int a, int b) { return static_cast<uint16_t>(a * RING + b); };
            // Splits the cell along one diagonal, both halves wound to face outward. The largest
            // index is 56 * 57 + 56 = 3248, well within 16 bits.
            const uint16_t quad[6] = {v(i, j), v(i + 1, j), v(i + 1, j + 1),
                                      v(i, j), v(i + 1, j + 1), v(i, j + 1)};
            object.faces.insert(object.faces.end(), quad, quad + 6);
        }
    }
    return object;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: snapshot-bench-model DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    Scene scene;
    scene.materials.push_back({"checker", {200, 200, 200}, "checker.bmp"});
    scene.objects.push_back(torus());
    const std::vector<uint8_t> bytes = writeScene(scene);
    const std::string modelPath = dir + "/bench-torus.3ds";
    FILE* file = std::fopen(modelPath.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr) {
        // fclose stands first so that it runs even after a short write; its own failure counts
        // too, as it flushes the last data.
        written = std::fclose(file) == 0 && written;
    }
    if (!written ||
        !writeBmp24(dir + "/checker.bmp", CHECKER, CHECKER, checker())) {
        std::fprintf(stderr, "snapshot-bench-model: cannot write into %s\n", dir.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", modelPath.c_str(), bytes.size());
    return 0;
}
