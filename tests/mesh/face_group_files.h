// SPDX-License-Identifier: MIT
// Meshes with material groups and smoothing masks for the tests, described as a Scene: as
// 3DS files (writeScene, counts free to lie) and as in-memory objects. The box is a cube of
// side 2 around the origin: 8 shared vertices, 12 faces counter-clockwise seen from outside, side
// s (+x, -x, +y, -y, +z, -z) being faces 2s and 2s + 1.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"
#include "import3ds/chunk_ids.h"
#include "import3ds/face_groups.h"
#include "import3ds/model.h"

// A scene of one object "mesh" with no faces, no smoothing chunk, and no version chunks:
// the primary chunk holds the editor block, and that the materials and the object.
inline Scene meshScene() {
    Scene scene;
    scene.versionChunks = false;
    scene.objects.emplace_back();
    scene.objects[0].name = "mesh";
    scene.objects[0].smoothing = false;
    return scene;
}

inline Scene boxScene() {
    Scene scene = meshScene();
    SceneObject& layout = scene.objects[0];
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis) layout.positions.push_back(i >> axis & 1 ? 1.0f : -1.0f);
    const int sides[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    for (int s = 0; s < 6; ++s) {
        const int* q = sides[s];
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            // Counter-clockwise from outside: (p1 - p0) x (p2 - p0) points along the side's axis.
            auto p = [&](int v, int axis) { return layout.positions[static_cast<size_t>(3 * v + axis)]; };
            float e1[3], e2[3];
            for (int a = 0; a < 3; ++a) {
                e1[a] = p(t[1], a) - p(t[0], a);
                e2[a] = p(t[2], a) - p(t[0], a);
            }
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const int axis = s / 2;
            const float outward = s % 2 == 0 ? 1.0f : -1.0f;
            const bool ccw = n[axis] * outward > 0;
            layout.faces.push_back(static_cast<uint16_t>(t[0]));
            layout.faces.push_back(static_cast<uint16_t>(ccw ? t[1] : t[2]));
            layout.faces.push_back(static_cast<uint16_t>(ccw ? t[2] : t[1]));
        }
    }
    return scene;
}

// One smoothing group per side: side s has mask 1 << s.
inline std::vector<uint32_t> sideMasks() {
    std::vector<uint32_t> masks;
    for (uint32_t f = 0; f < 12; ++f) masks.push_back(1u << (f / 2));
    return masks;
}

// The scene's first object as an object of `model`, positions as given, normals (0, 0, 0)
// to be computed by the caller; groups and masks as given, without any check.
inline import3ds::MeshObject& addSceneObject(import3ds::Model& model, const Scene& scene, int32_t material = -1) {
    const SceneObject& layout = scene.objects[0];
    import3ds::MeshObject o{};
    o.vertexCount = static_cast<int32_t>(layout.positions.size() / 3);
    o.faceCount = static_cast<int32_t>(layout.faces.size() / 3);
    o.materialIndex = material;
    o.positions = new import3ds::Vec3[static_cast<size_t>(o.vertexCount)];
    o.normals = new import3ds::Vec3[static_cast<size_t>(o.vertexCount)]();
    std::memcpy(o.positions, layout.positions.data(), sizeof(float) * layout.positions.size());
    o.faces = new import3ds::Triangle[static_cast<size_t>(o.faceCount)];
    for (size_t i = 0; i < layout.faces.size(); ++i) o.faces[i / 3].vertex[i % 3] = layout.faces[i];
    if (!layout.groups.empty() || layout.smoothing) {
        o.faceGroups = new import3ds::FaceGroups();
        if (layout.smoothing) {
            const std::vector<uint32_t> masks = layout.masks ? *layout.masks : std::vector<uint32_t>(layout.faces.size() / 3, 1);
            o.faceGroups->masks = new uint32_t[masks.size()];
            if (!masks.empty()) std::memcpy(o.faceGroups->masks, masks.data(), sizeof(uint32_t) * masks.size());
            o.faceGroups->maskCount = static_cast<int32_t>(masks.size());
        }
        o.faceGroups->groupCount = o.faceGroups->groupCapacity = static_cast<int32_t>(layout.groups.size());
        o.faceGroups->groups = new import3ds::FaceGroup[layout.groups.size()];
        for (size_t g = 0; g < layout.groups.size(); ++g) {
            import3ds::FaceGroup& group = o.faceGroups->groups[g];
            group = import3ds::FaceGroup{};
            std::strncpy(group.name, layout.groups[g].material.c_str(), import3ds::NAME_SIZE - 1);
            group.materialIndex = -1;
            for (size_t m = 0; m < model.materials.size(); ++m)
                if (layout.groups[g].material == model.materials[m].name) group.materialIndex = static_cast<int32_t>(m);
            group.faceCount = static_cast<int32_t>(layout.groups[g].faces.size());
            group.faces = new uint16_t[layout.groups[g].faces.size()];
            if (!layout.groups[g].faces.empty())  // memcpy may not be handed a null source
                std::memcpy(group.faces, layout.groups[g].faces.data(), sizeof(uint16_t) * layout.groups[g].faces.size());
        }
    }
    model.objects.push_back(o);
    model.objectCount = static_cast<int32_t>(model.objects.size());
    return model.objects.back();
}
