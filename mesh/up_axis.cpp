// SPDX-License-Identifier: MIT
#include "mesh3ds/up_axis.h"

using namespace import3ds;

namespace {

// Makes a model stored with y up stand with z up: a quarter turn about x sends (0, 1, 0) to (0, 0,
// 1) and, being a rotation, keeps lengths and face winding.
Vec3 turned(Vec3 p) { return {p.x, -p.z, p.y}; }

}  // namespace

bool parseUpAxis(const char* text, UpAxis& axis) {
    // text[1] is read only once text[0] is known not to be the terminator.
    if (text == nullptr || text[0] == '\0' || text[1] != '\0') return false;
    if (text[0] == 'z' || text[0] == 'Z') {
        axis = UpAxis::Z;
        return true;
    }
    if (text[0] == 'y' || text[0] == 'Y') {
        axis = UpAxis::Y;
        return true;
    }
    return false;
}

const char* upAxisName(UpAxis axis) { return axis == UpAxis::Y ? "y" : "z"; }

void turnModelUp(Model& model, UpAxis axis) {
    if (axis == UpAxis::Z) return;
    for (MeshObject& object : model.objects) {
        for (int32_t v = 0; v < object.vertexCount; ++v) {
            if (object.positions) object.positions[v] = turned(object.positions[v]);
            if (object.normals) object.normals[v] = turned(object.normals[v]);
        }
    }
}
