// SPDX-License-Identifier: MIT
// Writes a large 3DS scene for measuring how fast `3ds-inspect json` streams its document:
// grid objects of 182 x 182 vertices and 65522 faces (the most a 16-bit face count allows
// for that grid), with texture coordinates, until the file reaches the size asked for.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "writers3ds/chunk_writer.h"

namespace {

constexpr int GRID = 182;

SceneObject gridObject(int index) {
    SceneObject o;
    o.name = "grid" + std::to_string(index);
    o.materialName = "Paint";
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID; ++x) {
            // A wavy surface, so that the coordinates need all their digits.
            float fx = static_cast<float>(x) * 0.0137f + static_cast<float>(index);
            float fy = static_cast<float>(y) * 0.0291f;
            o.positions.insert(o.positions.end(), {fx, fy, std::sin(fx * 3.1f) * std::cos(fy * 1.7f)});
            o.texCoords.insert(o.texCoords.end(),
                               {static_cast<float>(x) / (GRID - 1), static_cast<float>(y) / (GRID - 1)});
        }
    }
    for (int y = 0; y + 1 < GRID; ++y) {
        for (int x = 0; x + 1 < GRID; ++x) {
            auto v = static_cast<uint16_t>(y * GRID + x);
            auto below = static_cast<uint16_t>(v + GRID);
            o.faces.insert(o.faces.end(), {v, static_cast<uint16_t>(v + 1), below});
            o.faces.insert(o.faces.end(), {static_cast<uint16_t>(v + 1), static_cast<uint16_t>(below + 1), below});
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: inspect-big-scene OUT MEGABYTES\n");
        return 2;
    }
    const double wanted = std::atof(argv[2]) * 1e6;
    Scene scene;
    scene.materials.push_back({"Paint", {90, 120, 200}});
    const SceneObject first = gridObject(0);
    const size_t perObject = writeScene(Scene{{}, {first}, 3, false}).size();
    for (int i = 0; static_cast<double>(perObject) * i < wanted; ++i) scene.objects.push_back(gridObject(i));

    ChunkWriter out;
    const std::vector<uint8_t> bytes = writeScene(scene);
    out.bytes(bytes.data(), bytes.size());
    if (!out.writeFile(argv[1])) {
        std::fprintf(stderr, "inspect-big-scene: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes, %zu objects\n", argv[1], bytes.size(), scene.objects.size());
    return 0;
}
