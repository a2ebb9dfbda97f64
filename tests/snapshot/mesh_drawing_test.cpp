// SPDX-License-Identifier: MIT
// GpuMesh draws each batch in its material's colour from buffer objects and from client-side
// arrays alike, in an OSMesa context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <GL/gl.h>

#include "mesh3ds/draw_mesh.h"
#include "render/mesh_drawing.h"
#include "render/offscreen_context.h"

using namespace import3ds;

namespace {

// Builds a small model by hand, turns it into a DrawMesh, moves that into a GpuMesh, draws it
// offscreen and checks single pixels read back. The model must outlive the upload, because draw
// takes it again and the texture test changes its slots between draws. The squares are given
// directly in clip space and lighting is off, so a colour reaches the picture unchanged and can be
// compared exactly. A current context has to exist before any GL call.
const int SIDE = 32;

// Two squares side by side in the xy plane, x in [-1, 0] and [0, 1], y in [-1, 1]; the left
// one in material 0, the right one in material 1 (the second object names no material
// when `secondMaterial` is -1).
struct TwoSquares {
    Model model;
    explicit TwoSquares(int32_t secondMaterial) {
        for (const uint8_t* color : {RED, BLUE}) {
            Material m{};
            std::memcpy(m.color, color, 3);
            model.materials.push_back(m);
        }
        model.materialCount = 2;
        addSquare(-1.0f, 0);
        addSquare(0.0f, secondMaterial);
    }
    ~TwoSquares() { freeModelArrays(model); }

    // Corners run counter-clockwise seen from +z, and both faces share the diagonal 0-2. The
    // arrays come from new[] and stay with the model until the destructor calls freeModelArrays;
    // objectCount is reset after each push to match the vector.
    void addSquare(float left, int32_t material) {
        MeshObject o{};
        o.vertexCount = 4;
        o.faceCount = 2;
        o.materialIndex = material;
        o.positions = new Vec3[4]{{left, -1, 0}, {left + 1, -1, 0}, {left + 1, 1, 0}, {left, 1, 0}};
        o.normals = new Vec3[4]{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        o.faces = new Triangle[2]{{{0, 1, 2}}, {{0, 2, 3}}};
        model.objects.push_back(o);
        model.objectCount = static_cast<int32_t>(model.objects.size());
    }

    static const uint8_t RED[3];
    static const uint8_t BLUE[3];
};
// Neither colour is black or white, so a drawn square cannot be mistaken for the cleared
// background or for the white of an object with no material.
const uint8_t TwoSquares::RED[3] = {200, 10, 10};
const uint8_t TwoSquares::BLUE[3] = {10, 10, 200};

struct Pixel {
    uint8_t r, g, b;
};

// Pixels are three bytes each, row after row: x = 24, y = 16 in a picture 32 wide starts at byte
// (16 * 32 + 24) * 3 = 1608. There is no range check, so x and y must lie inside the image.
Pixel pixelAt(const RgbImage& image, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

class GpuMeshDrawing : public ::testing::TestWithParam<MeshStorage> {};

TEST_P(GpuMeshDrawing, EachBatchInItsMaterialColour) {
    // Declared before the GpuMesh so that it is destroyed after it, while the mesh's GL objects
    // may still need a context.
    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.create(SIDE, SIDE, error)) << error;
    for (int32_t second : {1, -1}) {
        TwoSquares squares(second);
        DrawMesh mesh;
        ASSERT_TRUE(buildDrawMesh(squares.model, mesh));
        GpuMesh gpu;
        gpu.upload(std::move(mesh), GetParam());
        EXPECT_EQ(gpu.usesBufferObjects(), GetParam() == MeshStorage::Automatic);
        EXPECT_EQ(gpu.triangleCount(), 4u);

        glViewport(0, 0, SIDE, SIDE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gpu.draw(squares.model, true);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const RgbImage image = context.readImage();
        // Columns 8 and 24 are the middles of the two squares, well away from the shared edge at
        // column 16. Both squares span the full height, so the row order of the image does not
        // matter.
        const Pixel left = pixelAt(image, SIDE / 4, SIDE / 2);
        const Pixel right = pixelAt(image, 3 * SIDE / 4, SIDE / 2);
        EXPECT_EQ(left.r, 200);
        EXPECT_EQ(left.b, 10);
        if (second == 1) {
            EXPECT_EQ(right.r, 10);
            EXPECT_EQ(right.b, 200);
        } else {  // no material: white
            EXPECT_EQ(right.r, 255);
            EXPECT_EQ(right.g, 255);
            EXPECT_EQ(right.b, 255);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, GpuMeshDrawing,
                         ::testing::Values(MeshStorage::Automatic, MeshStorage::ClientArrays),
                         [](const ::testing::TestParamInfo<MeshStorage>& row) {
                             return row.param == MeshStorage::Automatic ? "BufferObjects" : "ClientArrays";
                         });

// A textured batch shows its texture when the slot holds one, and its material colour when
// the texture could not be made (slot 0), not the untextured white.
TEST(GpuMeshTextures, EmptySlotFallsBackToTheMaterialColour) {
    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.create(SIDE, SIDE, error)) << error;
    TwoSquares squares(1);
    // No such file is written here; the test puts a texture id into the slot itself.
    std::strcpy(squares.model.materials[0].bitmapFile, "green.bmp");
    MeshObject& left = squares.model.objects[0];
    left.hasTexture = true;
    left.texCoordCount = 4;
    // With every coordinate at the centre of the texture, the whole square takes one texel.
    left.texCoords = new Vec2[4]{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    DrawMesh mesh;
    ASSERT_TRUE(buildDrawMesh(squares.model, mesh));
    GpuMesh gpu;
    gpu.upload(std::move(mesh));
    glViewport(0, 0, SIDE, SIDE);
    glDisable(GL_LIGHTING);
    const GLubyte green[3] = {20, 220, 20};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, green);
    // The mesh is uploaded once and only the slot changes, so draw has to read the slot each time.
    // The green texture object still exists in the second pass, which must nevertheless show red.
    for (GLuint slot : {texture, 0u}) {
        squares.model.textureIds[0] = slot;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gpu.draw(squares.model, true);
        const Pixel p = pixelAt(context.readImage(), SIDE / 4, SIDE / 2);
        if (slot != 0) {
            // The exact 220 also shows that the material does not tint the texture: multiplied by
            // the material's green of 10, it would be about 9 (220 * 10 / 255).
            EXPECT_EQ(p.g, 220);
            EXPECT_EQ(p.r, 20);
        } else {
            EXPECT_EQ(p.r, 200);
            EXPECT_EQ(p.g, 10);
        }
    }
    glDeleteTextures(1, &texture);
}

}  // namespace
