// SPDX-License-Identifier: MIT
// Reading and releasing the face groups the import keeps on request: FACE_MATERIAL's face
// numbers and SMOOTH_GROUP's masks. Any allocation that fails drops the object's face
// groups whole; the import itself goes on.
#include "import3ds/face_groups.h"

#include <cstring>
#include <new>

#include "importer_core.h"

namespace import3ds {

namespace {

// The object's record, made on first use; null when it cannot be allocated.
FaceGroups* groupsOf(MeshObject& object) {
    if (!object.faceGroups) object.faceGroups = new (std::nothrow) FaceGroups();
    return object.faceGroups;
}

// A free entry at the end of groups, the array doubled when full; null when out of memory.
FaceGroup* appendGroup(FaceGroups& groups) {
    if (groups.groupCount == groups.groupCapacity) {
        const int32_t capacity = groups.groupCapacity > 0 ? 2 * groups.groupCapacity : 4;
        auto* grown = new (std::nothrow) FaceGroup[static_cast<size_t>(capacity)];
        if (!grown) return nullptr;
        if (groups.groupCount > 0)
            std::memcpy(grown, groups.groups, sizeof(FaceGroup) * static_cast<size_t>(groups.groupCount));
        delete[] groups.groups;
        groups.groups = grown;
        groups.groupCapacity = capacity;
    }
    FaceGroup* group = &groups.groups[groups.groupCount++];
    *group = FaceGroup{};
    return group;
}

}  // namespace

void freeFaceGroups(MeshObject& object) {
    FaceGroups* groups = object.faceGroups;
    if (!groups) return;
    for (int32_t g = 0; g < groups->groupCount; ++g) delete[] groups->groups[g].faces;
    delete[] groups->groups;
    delete[] groups->masks;
    delete groups;
    object.faceGroups = nullptr;
}

void ImporterCore::keepFaceGroup(MeshObject& object, const char (&name)[NAME_SIZE], int32_t materialIndex,
                                  ChunkHeader& chunk) {
    // u16 count, then count x u16 face numbers; a count past the chunk keeps what is there.
    const uint32_t declared = readU16(chunk);
    const uint32_t fits = bytesLeft(chunk) / 2;
    const uint32_t count = declared < fits ? declared : fits;
    // Counted against the memory limit like the model's arrays: the face numbers, and twice
    // the group's record for the doubling list (a 9-byte chunk makes a record of about 270).
    const uint64_t record = object.faceGroups ? 0 : sizeof(FaceGroups);
    if (!admit(uint64_t{count} * sizeof(uint16_t) + 2 * sizeof(FaceGroup) + record)) {
        skipRest(chunk);
        return;
    }
    FaceGroups* groups = groupsOf(object);
    FaceGroup* group = groups ? appendGroup(*groups) : nullptr;
    auto* faces = group ? new (std::nothrow) uint16_t[count] : nullptr;
    if (!faces) {
        freeFaceGroups(object);
        skipRest(chunk);
        return;
    }
    std::memcpy(group->name, name, NAME_SIZE);
    group->materialIndex = materialIndex;
    group->faces = faces;
    group->faceCount = static_cast<int32_t>(readBytes(chunk, faces, 2 * count) / 2);
    skipRest(chunk);
}

void ImporterCore::readSmoothingMasks(MeshObject& object, ChunkHeader& chunk) {
    // One u32 per face of the list before it. Masks the chunk lacks are 0 (a flat face);
    // masks past the faces are skipped. A second chunk replaces the first. A chunk whose
    // header the file cut (the walker met the end while reading it) brought no mask at all:
    // the masks before it stay.
    const uint32_t faceCount = object.faceCount > 0 ? static_cast<uint32_t>(object.faceCount) : 0;
    if (!keepFaceGroups_ || faceCount == 0 || ended_) {
        skipRest(chunk);
        return;
    }
    if (!admit(uint64_t{faceCount} * sizeof(uint32_t) + (object.faceGroups ? 0 : sizeof(FaceGroups)))) {
        skipRest(chunk);
        return;
    }
    FaceGroups* groups = groupsOf(object);
    auto* masks = groups ? new (std::nothrow) uint32_t[faceCount]() : nullptr;
    if (!masks) {
        freeFaceGroups(object);
        skipRest(chunk);
        return;
    }
    const uint32_t fits = bytesLeft(chunk) / 4;
    readBytes(chunk, masks, 4 * (faceCount < fits ? faceCount : fits));
    delete[] groups->masks;
    groups->masks = masks;
    groups->maskCount = object.faceCount;
    skipRest(chunk);
}

}  // namespace import3ds
