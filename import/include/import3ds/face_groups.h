// SPDX-License-Identifier: MIT
// What the import keeps beside the model's own fields when asked to
// (ModelImporter::setKeepFaceGroups): each object's material groups as they stand in the
// file and the smoothing mask of each face. Drawing uses them to give faces the material of
// their group and corners the normals of their smoothing groups.
#pragma once

#include "import3ds/export.h"

#include <cstdint>

#include "import3ds/model.h"

namespace import3ds {

// Nested in FACE_LIST after the material groups: one u32 smoothing mask per face, no count.
constexpr uint16_t SMOOTH_GROUP = 0x4150;

// One FACE_MATERIAL chunk: material name, u16 count, count x u16 face numbers.
struct FaceGroup {
    char name[NAME_SIZE];   // NUL-terminated, as in the file
    int32_t materialIndex;  // into Model::materials, -1 when the name matches no material
    int32_t faceCount;      // entries of faces
    uint16_t* faces;        // face numbers as stored; below the object's faceCount once safe
};

// The arrays are made with new (std::nothrow) and released by freeFaceGroups.
struct FaceGroups {
    int32_t groupCount = 0;
    int32_t groupCapacity = 0;  // entries allocated in groups
    FaceGroup* groups = nullptr;
    int32_t maskCount = 0;      // the object's faceCount when masks is set, else 0
    uint32_t* masks = nullptr;  // one per face; null when the file has no smoothing groups
};

// Releases the object's groups and masks and sets its faceGroups to null.
IMPORT3DS_API void freeFaceGroups(MeshObject& object);

// The rules the safety pass keeps: every face number below faceCount, masks null or exactly
// faceCount long, every material index -1 or a material of the model.
IMPORT3DS_API bool faceGroupsSafe(const MeshObject& object, int32_t materialCount);

}  // namespace import3ds
