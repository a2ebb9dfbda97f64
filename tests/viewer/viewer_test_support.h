// SPDX-License-Identifier: MIT
// Shared pieces of the viewer tests: a fixture that resets the recorder and the viewer's
// globals, and small models built in code.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "render/immediate_drawing.h"
#include "render/sample_frame.h"
#include "viewer_app/sample_slots.h"
#include "gl_recorder/gl_recorder.h"
#include "import3ds/model.h"

namespace viewer_test {

using gl_recorder::Call;
using gl_recorder::call;

// Empties a slot the way a fresh process has it, releasing its arrays first.
inline void clearSlot(import3ds::Model& model) {
    import3ds::freeModelArrays(model);
    model = import3ds::Model{};
}

class ViewerTest : public testing::Test {
protected:
    void SetUp() override {
        clearSlot(modelA);
        clearSlot(modelB);
        spinAngle = 0.0f;
        gl_recorder::reset();
    }
    void TearDown() override {
        clearSlot(modelA);
        clearSlot(modelB);
    }
    static std::vector<Call> takeCalls() {
        std::vector<Call> taken = gl_recorder::calls();
        gl_recorder::reset();
        return taken;
    }
};

// One face whose corners name the vertices in the order 2, 0, 1, so that a lookup by
// anything but the corner's vertex index shows. Arrays made with new[], as the import does.
inline import3ds::MeshObject triangleObject(bool withTexCoords) {
    import3ds::MeshObject o{};
    o.vertexCount = 3;
    o.positions = new import3ds::Vec3[3]{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    o.normals = new import3ds::Vec3[3]{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    if (withTexCoords) {
        o.texCoordCount = 3;
        o.texCoords = new import3ds::Vec2[3]{{0.125f, 0.25f}, {0.375f, 0.5f}, {0.625f, 0.75f}};
    }
    o.faceCount = 1;
    o.faces = new import3ds::Triangle[1]{{{2, 0, 1}}};
    return o;
}

inline import3ds::MeshObject emptyObject() { return import3ds::MeshObject{}; }

inline import3ds::Material material(uint8_t r, uint8_t g, uint8_t b, const char* bitmap = "") {
    import3ds::Material m{};
    m.color[0] = r;
    m.color[1] = g;
    m.color[2] = b;
    for (int i = 0; bitmap[i] != '\0' && i < import3ds::NAME_SIZE - 1; ++i) m.bitmapFile[i] = bitmap[i];
    return m;
}

inline void addObject(import3ds::Model& model, const import3ds::MeshObject& object) {
    model.objects.push_back(object);
    model.objectCount = static_cast<int32_t>(model.objects.size());
}

inline void addMaterial(import3ds::Model& model, const import3ds::Material& m) {
    model.materials.push_back(m);
    model.materialCount = static_cast<int32_t>(model.materials.size());
}

}  // namespace viewer_test
