// SPDX-License-Identifier: MIT
// Writes the viewer benchmark's models: wavy terrain tiles, each one object of 182 x 182
// vertices and 181 x 181 x 2 = 65522 triangles (the format counts faces in 16 bits), in
// four colours.
//
//   viewer-bench-models DIR    writes DIR/million.3ds   16 tiles, 1,048,352 triangles
//                                     DIR/fifty-mb.3ds  tiles with texture coordinates
//                                                       until the file passes 50 MB
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"

namespace {

// Generates two terrain scenes from the same tile function, one sized by triangle count and one by
// file size. Each tile takes its place and colour from its index alone, so tiles can be added in a
// loop until the target is met. Both scenes are built in memory before either is written.
const int COLUMNS = 182;
const int ROWS = 182;
const double TILE_SIDE = 10.0;
const int TILES_PER_ROW = 8;
const int MILLION_TILES = 16;
const uint64_t FIFTY_MB = 50000000;
const uint8_t COLOURS[4][3] = {{190, 150, 90}, {90, 160, 80}, {120, 120, 170}, {200, 200, 200}};

SceneObject tile(int index, bool texCoords) {
    SceneObject object;
    object.name = "tile" + std::to_string(index);
    object.materialName = "colour" + std::to_string(index % 4);
    // Tiles fill rows of eight: index 9 has remainder 1 and quotient 1, so it starts at (10, 10).
    const double x0 = (index % TILES_PER_ROW) * TILE_SIDE;
    const double y0 = (index / TILES_PER_ROW) * TILE_SIDE;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            // The last column lands on x0 + 10, where the next tile begins. The height below
            // depends on x and y in the whole terrain, so neighbouring tiles meet without a step.
            const double x = x0 + TILE_SIDE * c / (COLUMNS - 1);
            const double y = y0 + TILE_SIDE * r / (ROWS - 1);
            object.positions.push_back(static_cast<float>(x));
            object.positions.push_back(static_cast<float>(y));
            object.positions.push_back(static_cast<float>(std::sin(x * 0.7) * std::cos(y * 0.5) * 1.5));
            if (texCoords) {
                object.texCoords.push_back(static_cast<float>(c) / (COLUMNS - 1));
                object.texCoords.push_back(static_cast<float>(r) / (ROWS - 1));
            }
        }
    }
    for (int r = 0; r + 1 < ROWS; ++r) {
        for (int c = 0; c + 1 < COLUMNS; ++c) {
            const auto v = [](int row, int column) { return static_cast<uint16_t>(row * COLUMNS + column); };
            // Both triangles run counter-clockwise seen from above. The largest index is 181 * 182
            // + 181 = 33123, which fits in 16 bits.
            const uint16_t quad[6] = {v(r, c), v(r, c + 1), v(r + 1, c + 1), v(r, c), v(r + 1, c + 1), v(r + 1, c)};
            object.faces.insert(object.faces.end(), quad, quad + 6);
        }
    }
    return object;
}

Scene colouredScene() {
    Scene scene;
    for (int i = 0; i < 4; ++i) {
        SceneMaterial material;
        // These names must match the ones tile derives from index % 4, so the number of colours
        // has to change in both places.
        material.name = "colour" + std::to_string(i);
        for (int c = 0; c < 3; ++c) {
            material.rgb[c] = COLOURS[i][c];
        }
        scene.materials.push_back(material);
    }
    return scene;
}

// Reports the size only after fclose has succeeded, since buffered data may still fail to reach
// the disk at that point.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr) {
        written = std::fclose(file) == 0 && written;
    }
    if (written) {
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: viewer-bench-models DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    Scene million = colouredScene();
    for (int i = 0; i < MILLION_TILES; ++i) {
        million.objects.push_back(tile(i, false));
    }
    Scene fifty = colouredScene();
    // A textured tile takes 1,579,858 bytes of the file (measured).
    const uint64_t tileBytes = 1579858;
    // Stops at the first count that reaches the target: 31 tiles give 48,975,598 bytes and 32 give
    // 50,555,456, so 32 are made. If the tile layout changes, the measured size must be taken
    // again.
    for (int i = 0; static_cast<uint64_t>(i) * tileBytes < FIFTY_MB; ++i) {
        fifty.objects.push_back(tile(i, true));
    }
    // A failure on the first file skips the second.
    if (!writeFile(dir + "/million.3ds", writeScene(million)) || !writeFile(dir + "/fifty-mb.3ds", writeScene(fifty))) {
        std::fprintf(stderr, "viewer-bench-models: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
