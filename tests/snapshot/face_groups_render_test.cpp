// SPDX-License-Identifier: MIT
// Face groups as users see them: files imported with face groups kept, flattened by
// buildDrawMesh and drawn by GpuMesh with lighting in an OSMesa context. A box with one
// smoothing group per side shows flat sides, the same box without masks shows smooth
// shading, and a mesh with two material groups shows both colours.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "mesh3ds/draw_mesh.h"
#include "face_group_files.h"
#include "import3ds/model_importer.h"
#include "render/mesh_drawing.h"
#include "render/offscreen_context.h"
#include "test_support/test_dir.h"

using namespace import3ds;

namespace {

const int SIDE = 96;

struct ImportedFile {
    Model model;
    bool ok = false;
    explicit ImportedFile(const std::vector<uint8_t>& bytes) {
        TestDir dir;
        if (!dir.write("m.3ds", bytes)) return;
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.setKeepFaceGroups(true);
        ok = importer.importFile(model, dir.file("m.3ds").c_str());
    }
    ~ImportedFile() { freeModelArrays(model); }
};

// Draws the model seen from above a corner: the +x, +y and +z sides of the box face the
// viewer, lit by one directional light from the upper right; returns the image.
RgbImage render(OffscreenContext& context, const Model& model, bool lighting) {
    DrawMesh mesh;
    EXPECT_TRUE(buildDrawMesh(model, mesh));
    GpuMesh gpu;
    gpu.upload(std::move(mesh));
    glViewport(0, 0, SIDE, SIDE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.3f, 0.6f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    if (lighting) {
        glRotatef(30, 1, 0, 0);
        glRotatef(-40, 0, 1, 0);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_LIGHTING);
    }
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gpu.draw(model, false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return context.readImage();
}

// Pixels per colour, the black background left out.
std::map<uint32_t, int> colours(const RgbImage& image) {
    std::map<uint32_t, int> count;
    for (size_t at = 0; at + 2 < image.rgb.size(); at += 3) {
        const uint32_t c = uint32_t(image.rgb[at]) << 16 | uint32_t(image.rgb[at + 1]) << 8 | image.rgb[at + 2];
        if (c != 0) ++count[c];
    }
    return count;
}

struct BoxCase {
    const char* name;
    bool smoothing;
    std::vector<uint32_t> masks;
    bool flat;
};

class BoxShading : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxShading, FlatSidesWhereGroupsPartThemSmoothElsewhere) {
    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.create(SIDE, SIDE, error)) << error;
    Scene layout = boxScene();
    layout.materials = {{"Grey", {200, 200, 200}}};
    layout.objects[0].groups = {{"Grey", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    layout.objects[0].smoothing = GetParam().smoothing;
    layout.objects[0].masks = GetParam().masks;
    ImportedFile file(writeScene(layout));
    ASSERT_TRUE(file.ok);
    const std::map<uint32_t, int> seen = colours(render(context, file.model, true));
    int boxPixels = 0;
    for (const auto& c : seen) boxPixels += c.second;
    ASSERT_GT(boxPixels, SIDE * SIDE / 8) << "the box is in the picture";
    if (GetParam().flat) {
        // Three visible sides, each in one colour of its own.
        ASSERT_EQ(seen.size(), 3u);
        for (const auto& c : seen) EXPECT_GT(c.second, boxPixels / 8) << std::hex << c.first;
    } else {
        EXPECT_GT(seen.size(), 30u) << "shading varies across each side";
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, BoxShading,
                         ::testing::Values(BoxCase{"OneGroupPerSide", true, sideMasks(), true},
                                           BoxCase{"AllFlat", true, std::vector<uint32_t>(12, 0), true},
                                           BoxCase{"NoSmoothingGroups", false, {}, false},
                                           BoxCase{"OneGroupForAll", true, std::vector<uint32_t>(12, 1), false}),
                         [](const ::testing::TestParamInfo<BoxCase>& row) { return row.param.name; });

TEST(MaterialGroups, TwoGroupsDrawInBothColours) {
    // A square of two triangles in the file's xz plane, facing the viewer once held y up:
    // face 0 (lower right) in "Red", face 1 (upper left) in "Blue".
    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.create(SIDE, SIDE, error)) << error;
    Scene layout = meshScene();
    layout.materials = {{"Red", {255, 0, 0}}, {"Blue", {0, 0, 255}}};
    layout.objects[0].positions = {-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1};
    layout.objects[0].faces = {0, 1, 2, 0, 2, 3};
    layout.objects[0].groups = {{"Red", {0}}, {"Blue", {1}}};
    ImportedFile file(writeScene(layout));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.model.objects[0].materialIndex, 1) << "the object's own material is the last group's";
    const RgbImage image = render(context, file.model, false);
    auto pixel = [&](int x, int yFromTop) {
        const size_t at = (size_t(yFromTop) * size_t(image.width) + size_t(x)) * 3;
        return uint32_t(image.rgb[at]) << 16 | uint32_t(image.rgb[at + 1]) << 8 | image.rgb[at + 2];
    };
    EXPECT_EQ(pixel(SIDE * 5 / 8, SIDE * 5 / 8), 0xFF0000u) << "lower right";
    EXPECT_EQ(pixel(SIDE * 3 / 8, SIDE * 3 / 8), 0x0000FFu) << "upper left";
}

}  // namespace
