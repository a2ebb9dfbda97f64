// SPDX-License-Identifier: MIT
// The safety pass's share in face groups. Internal to the importer.
#pragma once

#include "import3ds/model.h"

namespace import3ds {

// Run before makeModelSafeToDraw drops the faces that name a vertex at or above
// vertexCount: renumbers the group face numbers and masks to the faces that stay, drops
// face numbers at or above faceCount, sets group material indices that name no material
// of the model to -1 and drops masks not sized to faceCount. A failed allocation drops the
// object's face groups.
void makeFaceGroupsSafe(MeshObject& object, int32_t materialCount);

}  // namespace import3ds
