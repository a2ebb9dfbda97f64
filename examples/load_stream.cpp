// SPDX-License-Identifier: MIT
// Loads a 3DS model from standard input (load_stream < FILE.3ds) and prints each object's
// material, with the material and smoothing groups kept.
#include <import3ds/face_groups.h>
#include <import3ds/load.h>

#include <cstdio>

int main() {
    import3ds::LoadOptions options;
    options.name = "standard input";
    options.keepFaceGroups = true;
    const import3ds::LoadResult result = import3ds::loadStream(stdin, options);  // stdin stays open
    std::fprintf(stderr, "%s: %s\n", import3ds::statusName(result.status()), result.message());
    const import3ds::Model& model = result.model();
    for (const import3ds::MeshObject& object : model.objects) {
        const int m = object.materialIndex;
        const int groups = object.faceGroups ? object.faceGroups->groupCount : 0;
        std::printf("%s: %d faces, material %s, %d groups\n", object.name, object.faceCount,
                    m >= 0 ? model.materials[static_cast<size_t>(m)].name : "(none)", groups);
    }
    return result.ok() ? 0 : 1;
}
