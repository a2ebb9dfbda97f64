// SPDX-License-Identifier: MIT
#include "import3ds/model.h"

#include <cstddef>

#include "import3ds/face_groups.h"
#include "import3ds/material_details.h"
#include "import3ds/keyframer.h"

void freeModelArrays(Model& model) {
    // Bounded by the list's real size as well as by objectCount, so a count larger than the list
    // never indexes past its end.
    for (int32_t i = 0; i < model.objectCount && static_cast<size_t>(i) < model.objects.size(); ++i) {
        MeshObject& object = model.objects[static_cast<size_t>(i)];
        delete[] object.faces;
        delete[] object.normals;
        delete[] object.positions;
        delete[] object.texCoords;
        // Nulled because the objects stay in the list: a second call then deletes null pointers,
        // which does nothing.
        object.faces = nullptr;
        object.normals = nullptr;
        object.positions = nullptr;
        object.texCoords = nullptr;
        freeFaceGroups(object);
    }
    freeMaterialDetails(model);
    freeKeyframer(model);
}
