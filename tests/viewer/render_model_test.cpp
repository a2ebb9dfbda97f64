// SPDX-License-Identifier: MIT
// renderModel: per object the texturing state and base colour, one GL_TRIANGLES block, and
// per corner normal, texture coordinate or material colour, and vertex.
#include <ostream>

#include "viewer_test_support.h"

using namespace import3ds;

namespace viewer_test {
namespace {

// Checks the exact list of GL calls that renderModel sends, as the recorder captured it. The
// table-driven test builds a Model with one triangle for each RenderCase, draws it, builds the
// expected calls from the case's fields and compares the two lists whole. Two plain tests cover a
// model without objects and one with two faceless objects. The recorder is shared state that
// ViewerTest resets before each test, so calls() starts empty every time.
enum class Extra { None, TexCoord, MaterialColor };

struct RenderCase {
    const char* name;
    bool hasTexture;
    bool texCoords;
    int materialCount;  // materials (10, 20, 30) and (200, 100, 50, bitmap "b.bmp")
    int32_t materialIndex;
    Extra extra;        // what each corner sends between normal and vertex
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing case by its
// name instead of its raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

// Where a material is expected to count, its index is 1, not 0: a lookup that took the first
// material would send (10, 20, 30) instead of (200, 100, 50) and fail.
const RenderCase RENDER_CASES[] = {
    {"TexturedWithTexCoords", true, true, 2, 1, Extra::TexCoord},
    {"TexturedWithoutTexCoords", true, false, 2, 1, Extra::None},
    {"UntexturedTakesMaterialColorAndIgnoresTexCoords", false, true, 2, 1, Extra::MaterialColor},
    {"UntexturedWithoutMaterialsStaysWhite", false, false, 0, 0, Extra::None},
    {"UntexturedWithMaterialIndexMinusOneStaysWhite", false, false, 2, -1, Extra::None},
};

class RenderModelTest : public ViewerTest, public testing::WithParamInterface<RenderCase> {};

TEST_P(RenderModelTest, SendsEachCornerByItsVertexIndex) {
    const RenderCase& c = GetParam();
    Model model;
    if (c.materialCount > 0) {
        addMaterial(model, material(10, 20, 30));
        addMaterial(model, material(200, 100, 50, "b.bmp"));
    }
    // Stored under 1 to match the material index of the textured cases, whose expected
    // glBindTexture carries 42.
    model.textureIds[1] = 42;
    MeshObject object = triangleObject(c.texCoords);
    object.hasTexture = c.hasTexture;
    object.materialIndex = c.materialIndex;
    addObject(model, object);

    renderModel(model);

    std::vector<Call> expected;
    if (c.hasTexture) {
        expected = {call("glEnable", {GL_TEXTURE_2D}), call("glColor3ub", {255, 255, 255}),
                    call("glBindTexture", {GL_TEXTURE_2D, 42})};
    } else {
        expected = {call("glDisable", {GL_TEXTURE_2D}), call("glColor3ub", {255, 255, 255})};
    }
    expected.push_back(call("glBegin", {GL_TRIANGLES}));
    // The face names vertices 2, 0, 1 (see triangleObject).
    const std::vector<std::vector<Call>> corners = {
        {call("glNormal3f", {1, 0, 0}), call("glTexCoord2f", {0.625, 0.75}), call("glVertex3f", {7, 8, 9})},
        {call("glNormal3f", {0, 0, 1}), call("glTexCoord2f", {0.125, 0.25}), call("glVertex3f", {1, 2, 3})},
        {call("glNormal3f", {0, 1, 0}), call("glTexCoord2f", {0.375, 0.5}), call("glVertex3f", {4, 5, 6})},
    };
    for (const std::vector<Call>& corner : corners) {
        expected.push_back(corner[0]);
        // Each corner lists a glTexCoord2f, but it is expected only where the case says so: the
        // untextured case with texture coordinates must send the material colour in its place.
        if (c.extra == Extra::TexCoord) expected.push_back(corner[1]);
        if (c.extra == Extra::MaterialColor) expected.push_back(call("glColor3ub", {200, 100, 50}));
        expected.push_back(corner[2]);
    }
    expected.push_back(call("glEnd"));
    // Order and count matter as well as arguments. A mismatch does not end the test, so the arrays
    // are still freed below.
    EXPECT_EQ(gl_recorder::calls(), expected);
    freeModelArrays(model);
}

INSTANTIATE_TEST_SUITE_P(Objects, RenderModelTest, testing::ValuesIn(RENDER_CASES),
                         [](const testing::TestParamInfo<RenderCase>& param) { return param.param.name; });

using RenderModelShapes = ViewerTest;

TEST_F(RenderModelShapes, ModelWithoutObjectsDrawsNothing) {
    Model model;
    addMaterial(model, material(1, 2, 3));
    renderModel(model);
    EXPECT_TRUE(gl_recorder::calls().empty());
}

// An object without faces still sets its state and sends an empty block; each object of a
// model gets its own state and block, in list order.
TEST_F(RenderModelShapes, EveryObjectGetsItsStateAndOneBlock) {
    Model model;
    addMaterial(model, material(9, 8, 7, "t.bmp"));
    model.textureIds[0] = 5;
    MeshObject textured = emptyObject();
    textured.hasTexture = true;
    addObject(model, textured);
    addObject(model, emptyObject());

    renderModel(model);

    // The second object must send its own glDisable, since GL state persists and the first object
    // left texturing on.
    std::vector<Call> expected = {
        call("glEnable", {GL_TEXTURE_2D}),  call("glColor3ub", {255, 255, 255}),
        call("glBindTexture", {GL_TEXTURE_2D, 5}), call("glBegin", {GL_TRIANGLES}),
        call("glEnd"),
        call("glDisable", {GL_TEXTURE_2D}), call("glColor3ub", {255, 255, 255}),
        call("glBegin", {GL_TRIANGLES}),    call("glEnd"),
    };
    EXPECT_EQ(gl_recorder::calls(), expected);
}

}  // namespace
}  // namespace viewer_test
