// SPDX-License-Identifier: MIT
// The draw mesh and the framing bounds, on models built in memory.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "mesh3ds/draw_mesh.h"
#include "mesh3ds/model_bounds.h"

using namespace import3ds;

namespace {

// A model whose arrays the test owns; freeModelArrays releases them.
struct TestModel {
    Model model;
    ~TestModel() { freeModelArrays(model); }

    // Copies the points and faces into new[] arrays that the stored object then holds, so the
    // caller's vectors may be temporaries. The result refers to the element inside the model's
    // list: set further fields through it before the next add, since growing the list can move its
    // elements.
    MeshObject& add(const std::vector<Vec3>& points, const std::vector<Triangle>& faces, int32_t material = -1,
                    bool texCoords = false) {
        // The braces give the fields not set below a defined value, so an object without texture
        // coordinates does not carry a stray pointer or count.
        MeshObject object{};
        object.vertexCount = static_cast<int32_t>(points.size());
        object.faceCount = static_cast<int32_t>(faces.size());
        object.materialIndex = material;
        object.positions = new Vec3[points.size()];
        object.normals = new Vec3[points.size()];
        std::copy(points.begin(), points.end(), object.positions);
        for (size_t i = 0; i < points.size(); ++i) {
            // Every normal is the same fixed +y, whatever the faces' direction, so a test can
            // recognise it when it arrives in the draw mesh.
            object.normals[i] = Vec3{0, 1, 0};
        }
        object.faces = new Triangle[faces.size()];
        std::copy(faces.begin(), faces.end(), object.faces);
        if (texCoords) {
            object.texCoordCount = object.vertexCount;
            object.texCoords = new Vec2[points.size()];
            for (size_t i = 0; i < points.size(); ++i) {
                // u is the vertex's own index, so a draw vertex shows which coordinate it was
                // given: vertex 1 has u = 1.
                object.texCoords[i] = Vec2{static_cast<float>(i), 0.5f};
            }
        }
        model.objects.push_back(object);
        // The count is a separate field and has to follow the list after each push.
        model.objectCount = static_cast<int32_t>(model.objects.size());
        return model.objects.back();
    }

    void material(const char* bitmap) {
        Material m{};
        // At most size - 1 characters are copied, so a longer name is cut and the last byte stays
        // the zero that the braces set.
        std::strncpy(m.bitmapFile, bitmap, sizeof m.bitmapFile - 1);
        model.materials.push_back(m);
        model.materialCount = static_cast<int32_t>(model.materials.size());
    }
};

const float INF = std::numeric_limits<float>::infinity();
const float NAN_F = std::numeric_limits<float>::quiet_NaN();

struct BoundsCase {
    const char* name;
    std::vector<Vec3> points;
    std::vector<Triangle> faces;
    // When true, only this flag is compared; the centre and radius of the row are not looked at.
    bool empty;
    double center[3];
    double radius;
};

class UsedVertexBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(UsedVertexBounds, FramesWhatFacesUse) {
    const BoundsCase& c = GetParam();
    TestModel t;
    t.add(c.points, c.faces);
    const ModelBounds b = usedVertexBounds(t.model);
    ASSERT_EQ(b.empty, c.empty);
    if (c.empty) {
        return;
    }
    // The tolerance scales with the radius, because the rows run from 1e-3 to 3e38: a radius of
    // 1e5 allows 0.1. A radius of 0 would allow nothing, so it falls back to 1e-6.
    const double tolerance = 1e-6 * (c.radius > 0 ? c.radius : 1);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.center[a], c.center[a], tolerance) << "axis " << a;
    }
    EXPECT_NEAR(b.radius, c.radius, tolerance);
}

// Uses vertices 0, 1 and 2 only, so a fourth point in a row belongs to no face.
const Triangle FIRST_THREE{{0, 1, 2}};

// In near_float_max the box is 6e38 wide, more than a float can hold, though each coordinate fits.
// In non_finite_skipped the third vertex is left out and the other two give the centre and radius
// 2. A single point has radius 0 but is not empty. The row names become part of the test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsedVertexBounds,
    ::testing::Values(
        BoundsCase{"unused_outlier_ignored", {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1e35f, 1e35f, 1e35f}}, {FIRST_THREE},
                   false, {0, 0, 0}, 1},
        BoundsCase{"large_coordinates", {{1e5f, 0, 0}, {3e5f, 0, 0}, {2e5f, 0, 0}}, {FIRST_THREE}, false,
                   {2e5, 0, 0}, 1e5},
        BoundsCase{"tiny_coordinates", {{0, 1e-3f, 0}, {0, 3e-3f, 0}, {0, 2e-3f, 0}}, {FIRST_THREE}, false,
                   {0, 2e-3, 0}, 1e-3},
        BoundsCase{"near_float_max", {{-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 0, 0}}, {FIRST_THREE}, false, {0, 0, 0},
                   3e38},
        BoundsCase{"non_finite_skipped", {{0, 0, -2}, {0, 0, 2}, {NAN_F, INF, 0}}, {FIRST_THREE}, false, {0, 0, 0}, 2},
        BoundsCase{"single_point", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {FIRST_THREE}, false, {5, 5, 5}, 0},
        BoundsCase{"no_faces", {{1, 2, 3}}, {}, true, {0, 0, 0}, 0},
        BoundsCase{"only_non_finite", {{NAN_F, 0, 0}, {INF, 0, 0}, {0, -INF, 0}}, {FIRST_THREE}, true, {0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<BoundsCase>& row) { return row.param.name; });

TEST(UsedVertexBounds, RadiusReachesTheFarthestUsedVertexNotTheBoxCorner) {
    TestModel t;
    // A right triangle: the box's half diagonal is sqrt(2), the farthest vertex is at 1.
    t.add({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}}, {FIRST_THREE});
    const ModelBounds b = usedVertexBounds(t.model);
    EXPECT_NEAR(b.radius, std::sqrt(2.0), 1e-9);
}

TEST(DrawMesh, ObjectsFollowOneAnotherWithOffsetIndicesOneBatchEach) {
    TestModel t;
    t.material("wood.bmp");
    MeshObject& textured = t.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {FIRST_THREE}, 0, true);
    textured.hasTexture = true;
    t.add({{0, 0, 0}}, {});  // no faces: its vertex is kept, it gets no batch
    // This object's vertices start at 3 + 1 = 4, so its faces {0, 1, 2} and {3, 2, 1} become 4, 5,
    // 6 and 7, 6, 5.
    t.add({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {{{0, 1, 2}}, {{3, 2, 1}}});

    DrawMesh mesh;
    // The assertions stop the test here on failure, before the arrays are read at fixed positions
    // below.
    ASSERT_TRUE(buildDrawMesh(t.model, mesh));
    ASSERT_EQ(mesh.vertexCount, 8u);
    ASSERT_EQ(mesh.indexCount, 9u);
    ASSERT_EQ(mesh.batchCount, 2u);

    const std::vector<uint32_t> indices(mesh.indices.get(), mesh.indices.get() + mesh.indexCount);
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 6, 7, 6, 5}));
    EXPECT_EQ(mesh.batches[0].objectIndex, 0);
    EXPECT_EQ(mesh.batches[0].materialIndex, 0);
    EXPECT_TRUE(mesh.batches[0].textured);
    EXPECT_EQ(mesh.batches[0].firstIndex, 0u);
    EXPECT_EQ(mesh.batches[0].indexCount, 3u);
    // Batch 1 belongs to object 2, as the object without faces is passed over: batch numbers and
    // object numbers need not agree.
    EXPECT_EQ(mesh.batches[1].objectIndex, 2);
    EXPECT_EQ(mesh.batches[1].materialIndex, -1);
    EXPECT_FALSE(mesh.batches[1].textured);
    EXPECT_EQ(mesh.batches[1].firstIndex, 3u);
    EXPECT_EQ(mesh.batches[1].indexCount, 6u);

    EXPECT_EQ(mesh.vertices[1].texCoord.u, 1.0f);
    // Draw vertex 7 is the last object's vertex 3, at (1, 1, 1), and draw vertex 5 is its vertex
    // 1.
    EXPECT_EQ(mesh.vertices[7].position.z, 1.0f);
    EXPECT_EQ(mesh.vertices[7].texCoord.u, 0.0f);  // no coordinates: (0, 0)
    EXPECT_EQ(mesh.vertices[5].normal.y, 1.0f);
}

TEST(DrawMesh, TexturedOnlyWithATextureSlot) {
    TestModel t;
    t.material("");
    MeshObject& noCoords = t.add({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {FIRST_THREE}, 0, false);
    noCoords.hasTexture = true;  // a flag without coordinates must not make a textured batch
    DrawMesh mesh;
    ASSERT_TRUE(buildDrawMesh(t.model, mesh));
    // The face is still drawn, in one untextured batch, rather than dropped.
    ASSERT_EQ(mesh.batchCount, 1u);
    EXPECT_FALSE(mesh.batches[0].textured);
}

TEST(DrawMesh, EmptyModelGivesEmptyMesh) {
    TestModel t;
    DrawMesh mesh;
    // A model without objects counts as success with zero counts, not as a failed build.
    ASSERT_TRUE(buildDrawMesh(t.model, mesh));
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.indexCount, 0u);
    EXPECT_EQ(mesh.batchCount, 0u);
}

}  // namespace
