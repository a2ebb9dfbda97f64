// SPDX-License-Identifier: MIT
#include "face_groups_safety.h"

#include <new>

#include "import3ds/face_groups.h"

namespace import3ds {

namespace {

// A face stays only if each of its vertex indices lies in [0, vertexCount). With no vertices, no
// face stays.
bool faceStays(const Triangle& face, int32_t vertexCount) {
    for (int32_t index : face.vertex)
        if (index < 0 || index >= vertexCount) return false;
    return true;
}

// Keeps the group's face numbers that name a face that stays, renumbered by `newNumber`
// (-1 for a face that goes); without `newNumber` every face below faceCount stays as it is.
void renumberGroup(FaceGroup& group, int32_t faceCount, const int32_t* newNumber) {
    // Compacts in place: `kept` never passes `i`, so no number is overwritten before it is read.
    // With `newNumber` {0, -1, 1}, a group {0, 1, 2} becomes {0, 1}. The array keeps its size;
    // only the count shrinks.
    int32_t kept = 0;
    for (int32_t i = 0; i < group.faceCount; ++i) {
        const int32_t face = group.faces[i];
        // Has to come before the lookup, because `newNumber` has just `faceCount` entries.
        if (face >= faceCount) continue;
        const int32_t number = newNumber ? newNumber[face] : face;
        if (number >= 0) group.faces[kept++] = static_cast<uint16_t>(number);
    }
    group.faceCount = kept;
}

// Masks follow their faces: the ones of faces that go are dropped.
void compactMasks(FaceGroups& groups, const int32_t* newNumber) {
    // Indexes `newNumber` by mask, so there must be no more masks than faces; the caller drops
    // masks of any other count first.
    int32_t kept = 0;
    for (int32_t f = 0; f < groups.maskCount; ++f)
        if (newNumber[f] >= 0) groups.masks[kept++] = groups.masks[f];
    groups.maskCount = kept;
}

}  // namespace

void makeFaceGroupsSafe(MeshObject& object, int32_t materialCount) {
    FaceGroups* groups = object.faceGroups;
    if (!groups) return;
    // An object without a face array counts as having no faces, whatever its stored count says.
    const int32_t faceCount = object.faces ? object.faceCount : 0;
    if (groups->masks && groups->maskCount != faceCount) {
        delete[] groups->masks;
        groups->masks = nullptr;
        groups->maskCount = 0;
    }
    for (int32_t g = 0; g < groups->groupCount; ++g) {
        FaceGroup& group = groups->groups[g];
        if (group.materialIndex < -1 || group.materialIndex >= materialCount) group.materialIndex = -1;
    }

    int32_t staying = 0;
    // Counts first, so that no renumbering array is allocated when each face stays.
    for (int32_t f = 0; f < faceCount; ++f) staying += faceStays(object.faces[f], object.vertexCount);
    int32_t* newNumber = nullptr;
    if (staying < faceCount) {
        newNumber = new (std::nothrow) int32_t[static_cast<size_t>(faceCount)];
        if (!newNumber) {
            // Without the new numbers the groups would name the wrong faces once the bad ones are
            // dropped, so they are given up whole.
            freeFaceGroups(object);
            return;
        }
        // If the middle one of three faces goes, the table becomes {0, -1, 1}.
        int32_t next = 0;
        for (int32_t f = 0; f < faceCount; ++f)
            newNumber[f] = faceStays(object.faces[f], object.vertexCount) ? next++ : -1;
        if (groups->masks) compactMasks(*groups, newNumber);
    }
    for (int32_t g = 0; g < groups->groupCount; ++g) renumberGroup(groups->groups[g], faceCount, newNumber);
    // Null when no face goes, which `delete[]` accepts.
    delete[] newNumber;
    // An object left with no faces has no masks, as one whose face list held none.
    if (groups->masks && groups->maskCount == 0) {
        delete[] groups->masks;
        groups->masks = nullptr;
    }
}

// Checks without changing anything, and compares with the object's current face count. If
// `makeFaceGroupsSafe` has removed masks, this holds only once the faces themselves are dropped
// and the count lowered; in between, the masks are fewer than the faces.
bool faceGroupsSafe(const MeshObject& object, int32_t materialCount) {
    const FaceGroups* groups = object.faceGroups;
    if (!groups) return true;
    if (groups->groupCount < 0 || groups->groupCount > groups->groupCapacity) return false;
    if (groups->groupCount > 0 && !groups->groups) return false;
    // Masks must match the faces one to one, and a missing array must go with a count of 0.
    if (groups->masks ? groups->maskCount != object.faceCount : groups->maskCount != 0) return false;
    for (int32_t g = 0; g < groups->groupCount; ++g) {
        const FaceGroup& group = groups->groups[g];
        if (group.materialIndex < -1 || group.materialIndex >= materialCount) return false;
        if (group.faceCount < 0 || (group.faceCount > 0 && !group.faces)) return false;
        for (int32_t i = 0; i < group.faceCount; ++i)
            if (group.faces[i] >= object.faceCount) return false;
    }
    return true;
}

}  // namespace import3ds
