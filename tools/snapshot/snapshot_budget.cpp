// SPDX-License-Identifier: MIT
#include "snapshot_textures/snapshot_budget.h"

#include <cstring>

using namespace import3ds;


// One option for the whole process: takeMemoryLimitOption fills it and loadSnapshotModel reads it,
// so the command line must be taken before the first load.
MemoryLimitOption& snapshotMemoryOption() {
    static MemoryLimitOption option;
    return option;
}

// Slides the other words down over the option and its value, so parseSnapshotOptions does not meet
// them: "model --memory-limit 0 a b" becomes "model a b". A repeated option overrides the earlier
// one.
bool takeMemoryLimitOption(int& argc, char** argv, std::string& error) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-limit") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        MemoryLimitOption& option = snapshotMemoryOption();
        if (i + 1 == argc || !parseByteCount(argv[i + 1], option.bytes)) {
            error = "--memory-limit needs a byte count";
            return false;
        }
        option.given = true;
        ++i;
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

int64_t thinForPicture(Model& model, int64_t maxFaces) {
    size_t kept = 0;
    for (MeshObject& object : model.objects) {
        if (object.vertexCount > 0 || object.faceCount > 0) {
            model.objects[kept++] = object;
            continue;
        }
        delete[] object.faces;
        delete[] object.normals;
        delete[] object.positions;
        delete[] object.texCoords;
    }
    // Shrinking never allocates; the block keeps its capacity.
    model.objects.resize(kept);
    model.objectCount = static_cast<int32_t>(kept);

    int64_t faces = 0;
    for (const MeshObject& object : model.objects) faces += object.faceCount;
    if (maxFaces < 1 || faces <= maxFaces) return 1;
    // Rounded up: 10 faces with a limit of 4 give a step of 3, and a single object keeps faces 0,
    // 3, 6 and 9.
    const int64_t step = (faces + maxFaces - 1) / maxFaces;
    for (MeshObject& object : model.objects) {
        int32_t count = 0;
        // Thinning in place works because count never passes f. Each object starts again at its
        // face 0, so none that had faces loses them all.
        for (int32_t f = 0; f < object.faceCount; f += static_cast<int32_t>(step)) object.faces[count++] = object.faces[f];
        object.faceCount = count;
    }
    return step;
}
