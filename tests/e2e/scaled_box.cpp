// SPDX-License-Identifier: MIT
// Writes a framing fixture for the file mode's end-to-end tests: a box of side SIDE with its
// low corner at (OFFSET, OFFSET, OFFSET), in one colour, plus two vertices that no face
// names, one at 1e35 and one at -3e38, which framing must ignore.
//
//   e2e_scaled_box OUT.3ds SIDE OFFSET
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "writers3ds/chunk_writer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: e2e_scaled_box OUT.3ds SIDE OFFSET\n", stderr);
        return 2;
    }
    const double side = std::strtod(argv[2], nullptr);
    const double offset = std::strtod(argv[3], nullptr);
    Scene scene;
    SceneMaterial material;
    material.name = "orange";
    material.rgb[0] = 230;
    material.rgb[1] = 120;
    material.rgb[2] = 30;
    scene.materials.push_back(material);
    SceneObject box;
    box.name = "box";
    box.materialName = "orange";
    for (int i = 0; i < 8; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            box.positions.push_back(static_cast<float>(offset + ((i >> axis) & 1 ? side : 0)));
        }
    }
    for (float stray : {1e35f, -3e38f}) {
        box.positions.insert(box.positions.end(), {stray, stray, stray});
    }
    box.faces = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    scene.objects.push_back(box);
    const std::vector<uint8_t> bytes = writeScene(scene);
    FILE* file = std::fopen(argv[1], "wb");
    bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr) {
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        std::fprintf(stderr, "e2e_scaled_box: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
