// SPDX-License-Identifier: MIT
// Smoothing-group normals and the draw mesh of objects with material groups, on meshes
// built in memory.
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mesh3ds/crease_normals.h"
#include "mesh3ds/draw_mesh.h"
#include "face_group_files.h"
#include "import3ds/model_importer.h"
#include "mesh3ds/smoothing_normals.h"

using namespace import3ds;

namespace {

struct OwnedModel {
    Model model;
    ~OwnedModel() { freeModelArrays(model); }
};

double length(Vec3 v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

bool near(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// The definition, face by face: the faces around the corner's vertex whose masks share a bit
// with the corner's face, their outward normals weighted by area, normalised.
Vec3 referenceNormal(const MeshObject& o, const uint32_t* masks, int32_t face, int32_t vertex) {
    double sum[3] = {0, 0, 0};
    for (int32_t g = 0; g < o.faceCount; ++g) {
        const int32_t* c = o.faces[g].vertex;
        const bool around = c[0] == vertex || c[1] == vertex || c[2] == vertex;
        const bool shares = g == face || (masks[g] & masks[face]) != 0;
        if (!around || !shares || (masks[face] == 0 && g != face)) continue;
        const Vec3 p0 = o.positions[c[0]], p1 = o.positions[c[1]], p2 = o.positions[c[2]];
        const double e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        sum[0] += e1[1] * e2[2] - e1[2] * e2[1];
        sum[1] += e1[2] * e2[0] - e1[0] * e2[2];
        sum[2] += e1[0] * e2[1] - e1[1] * e2[0];
    }
    const double l = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    return {float(sum[0] / l), float(sum[1] / l), float(sum[2] / l)};
}

// Every corner against the definition; corners of one vertex share a draw vertex exactly
// when their normals agree, and each draw vertex stands for its corner's vertex.
void expectCornersFollowTheDefinition(const MeshObject& o, const uint32_t* masks) {
    SmoothedCorners corners;
    ASSERT_TRUE(smoothingGroupNormals(o, masks, corners));
    std::map<std::tuple<int32_t, int, int, int>, int> distinct;
    for (int32_t f = 0; f < o.faceCount; ++f) {
        for (int k = 0; k < 3; ++k) {
            const int32_t v = o.faces[f].vertex[k];
            const uint32_t d = corners.cornerOf(o, static_cast<size_t>(f), static_cast<size_t>(k));
            ASSERT_LT(d, corners.vertexCount);
            EXPECT_EQ(corners.sourceOf(d), v);
            const Vec3 expected = referenceNormal(o, masks, f, v);
            EXPECT_TRUE(near(corners.normals[d], expected))
                << "face " << f << " corner " << k << ": " << corners.normals[d].x << " " << corners.normals[d].y
                << " " << corners.normals[d].z << " expected " << expected.x << " " << expected.y << " " << expected.z;
            const auto key = std::make_tuple(v, int(std::lround(expected.x * 1e4)), int(std::lround(expected.y * 1e4)),
                                             int(std::lround(expected.z * 1e4)));
            distinct[key] = 1;
        }
    }
    if (masks != nullptr) {
        bool anyFlat = false;
        for (int32_t f = 0; f < o.faceCount; ++f) anyFlat = anyFlat || masks[f] == 0;
        // Flat faces get a corner each, even where two flat faces agree.
        if (!anyFlat) {
            EXPECT_EQ(corners.vertexCount, distinct.size());
        }
    }
}

struct BoxCase {
    const char* name;
    std::vector<uint32_t> masks;
    uint32_t drawVertices;
};

class SmoothedBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SmoothedBox, CornersSplitWhereSidesDoNotShareAGroup) {
    OwnedModel t;
    Scene layout = boxScene();
    const MeshObject& box = addSceneObject(t.model, layout);
    expectCornersFollowTheDefinition(box, GetParam().masks.data());
    SmoothedCorners corners;
    ASSERT_TRUE(smoothingGroupNormals(box, GetParam().masks.data(), corners));
    EXPECT_EQ(corners.vertexCount, GetParam().drawVertices);
    for (uint32_t d = 0; d < corners.vertexCount; ++d) EXPECT_NEAR(length(corners.normals[d]), 1.0, 1e-6);
}

std::vector<uint32_t> repeated(uint32_t mask) { return std::vector<uint32_t>(12, mask); }

INSTANTIATE_TEST_SUITE_P(
    Masks, SmoothedBox,
    ::testing::Values(BoxCase{"OneGroupPerSide", sideMasks(), 24}, BoxCase{"OneGroupForAll", repeated(1), 8},
                      BoxCase{"AllFlat", repeated(0), 36},
                      // +x shares a bit with +y and -x with -y: those two edges stay round.
                      BoxCase{"OverlappingBits", {3, 3, 5, 5, 2, 2, 4, 4, 8, 8, 16, 16}, 20}),
    [](const ::testing::TestParamInfo<BoxCase>& row) { return row.param.name; });

TEST(SmoothingNormals, RandomMasksOnAGridFollowTheDefinition) {
    // A 12 x 12 grid of quads on a bumpy surface, masks drawn from single bits, several bits and 0.
    OwnedModel t;
    Scene scene = meshScene();
    SceneObject& layout = scene.objects[0];
    layout.masks.emplace();  // handed to the normals, not to the object
    const int n = 12;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            layout.positions.insert(layout.positions.end(), {float(x), float(y), std::sin(float(x * y) * 0.3f)});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const auto v = static_cast<uint16_t>(y * (n + 1) + x);
            const auto up = static_cast<uint16_t>(v + n + 1);
            layout.faces.insert(layout.faces.end(), {v, static_cast<uint16_t>(v + 1), up});
            layout.faces.insert(layout.faces.end(), {static_cast<uint16_t>(v + 1), static_cast<uint16_t>(up + 1), up});
        }
    std::mt19937 random(7);
    const uint32_t choices[] = {1, 2, 4, 3, 6, 0x80000001u, 0};
    for (size_t f = 0; f < layout.faces.size() / 3; ++f) layout.masks->push_back(choices[random() % 7]);
    const MeshObject& grid = addSceneObject(t.model, scene);
    expectCornersFollowTheDefinition(grid, layout.masks->data());
}

// Where every face has the same mask, nothing splits and the smoothing-group normals are
// the import's vertex normals to the bit: the same sums, in the same order, made unit by
// the same arithmetic. A bumpy grid of 23 x 19 vertices, so that the unit pass ends on
// vertices left over from its packed steps.
TEST(SmoothingNormals, OneMaskForAllGivesTheImportsNormalsBitForBit) {
    for (const uint32_t mask : {1u, 0x80000000u, 0xffffffffu}) {
        OwnedModel t;
        Scene scene = meshScene();
        SceneObject& layout = scene.objects[0];
        const int w = 22, h = 18;
        std::mt19937 random(mask);
        std::uniform_real_distribution<float> bump(-0.7f, 0.7f);
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                layout.positions.insert(layout.positions.end(), {float(x) * 0.37f, float(y) * 1.3f, bump(random)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto v = static_cast<uint16_t>(y * (w + 1) + x);
                const auto up = static_cast<uint16_t>(v + w + 1);
                layout.faces.insert(layout.faces.end(), {v, static_cast<uint16_t>(v + 1), up});
                layout.faces.insert(layout.faces.end(),
                                    {static_cast<uint16_t>(v + 1), static_cast<uint16_t>(up + 1), up});
            }
        MeshObject& grid = addSceneObject(t.model, scene);
        const std::vector<uint32_t> masks(static_cast<size_t>(grid.faceCount), mask);
        SmoothedCorners corners;
        ASSERT_TRUE(smoothingGroupNormals(grid, masks.data(), corners));
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.buildVertexNormals(t.model);
        ASSERT_EQ(corners.vertexCount, static_cast<uint32_t>(grid.vertexCount)) << "mask " << mask;
        EXPECT_EQ(corners.cornerVertex, nullptr);
        for (int32_t v = 0; v < grid.vertexCount; ++v)
            ASSERT_EQ(std::memcmp(&corners.normals[size_t(v)], &grid.normals[v], sizeof(Vec3)), 0)
                << "mask " << mask << " vertex " << v << ": " << corners.normals[size_t(v)].x << " " << grid.normals[v].x;
    }
}

// Both corner-normal passes make their sums unit with the same rule: a sum with no
// direction (a vertex no face uses, a face of zero area, a face with an infinite corner)
// gives (0, 0, 0), never NaN; a sum far too large for its squares in float, but finite,
// still gives its unit normal. The quad's four draw vertices fill one packed step.
TEST(CornerNormals, SumsWithoutADirectionGiveZeroAndHugeOnesStayUnit) {
    const float big = 1e19f, inf = std::numeric_limits<float>::infinity();
    OwnedModel t;
    Scene scene = meshScene();
    scene.objects[0].positions = {0, 0, 0, big, 0, 0, big, big, 0, 0, big, 0,  // quad facing +z
                                  5, 5, 5, 6, 6, 6, 7, 7, 7,                   // zero area
                                  9, 9, 9,                                     // used by no face
                                  1, 0, 0, inf, 0, 0, 0, 1, 0};                // an infinite corner
    scene.objects[0].faces = {0, 1, 2, 0, 2, 3, 4, 5, 6, 8, 9, 10};
    const MeshObject& object = addSceneObject(t.model, scene);
    const std::vector<uint32_t> masks(4, 1);
    SmoothedCorners smoothed, creased;
    ASSERT_TRUE(smoothingGroupNormals(object, masks.data(), smoothed));
    ASSERT_TRUE(creaseAngleNormals(object, DEFAULT_CREASE_DEGREES, creased));
    for (const SmoothedCorners* corners : {&smoothed, &creased}) {
        ASSERT_EQ(corners->vertexCount, 11u);
        for (uint32_t d = 0; d < corners->vertexCount; ++d) {
            const Vec3 n = corners->normals[d];
            const Vec3 expected = d < 4 ? Vec3{0, 0, 1} : Vec3{0, 0, 0};
            EXPECT_TRUE(near(n, expected, 1e-6f)) << (corners == &smoothed ? "smoothing" : "crease") << " draw vertex "
                                                  << d << ": " << n.x << " " << n.y << " " << n.z;
        }
    }
}

TEST(SmoothingNormals, ManyDistinctMasksAroundOneVertexStayBounded) {
    // A fan of 200 faces around vertex 0, each with its own two-bit mask: past the exact limit
    // the corners still get unit normals on the faces' side and valid draw vertices.
    OwnedModel t;
    Scene scene = meshScene();
    SceneObject& layout = scene.objects[0];
    layout.masks.emplace();  // handed to the normals, not to the object
    layout.positions = {0, 0, 0};
    const int count = 200;
    for (int i = 0; i <= count; ++i) {
        const float a = float(i) * 6.0f / count;
        layout.positions.insert(layout.positions.end(), {std::cos(a), std::sin(a), 0.1f});
    }
    for (int i = 0; i < count; ++i) {
        layout.faces.insert(layout.faces.end(), {0, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
        layout.masks->push_back(i % 5 == 0 ? 0u : (1u << (i % 31)) | (1u << ((i / 31 + i) % 32)) | 0x80000000u);
    }
    const MeshObject& fan = addSceneObject(t.model, scene);
    SmoothedCorners corners;
    ASSERT_TRUE(smoothingGroupNormals(fan, layout.masks->data(), corners));
    ASSERT_LE(corners.vertexCount, static_cast<uint32_t>(fan.vertexCount + 3 * count));
    for (int f = 0; f < count; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint32_t d = corners.cornerOf(fan, size_t(f), size_t(k));
            ASSERT_LT(d, corners.vertexCount);
            EXPECT_EQ(corners.sourceOf(d), fan.faces[f].vertex[k]);
            EXPECT_NEAR(length(corners.normals[d]), 1.0, 1e-5);
            EXPECT_GT(corners.normals[d].z, 0.0f) << "the fan is counter-clockwise seen from +z";
        }
}

// Box faces in groups: 0-3 red, 4-7 blue with 6 also listed by red after it, 8-11 in none.
struct GroupedBox {
    OwnedModel t;
    Scene layout = boxScene();
    explicit GroupedBox(bool masks) {
        for (const char* name : {"Green", "Red", "Blue"}) {
            Material m{};
            std::strncpy(m.name, name, NAME_SIZE - 1);
            t.model.materials.push_back(m);
        }
        std::strncpy(t.model.materials[2].bitmapFile, "blue.bmp", NAME_SIZE - 1);
        t.model.materialCount = 3;
        layout.objects[0].groups = {{"Red", {0, 1, 2, 3}}, {"Blue", {4, 5, 6, 7}}, {"Red", {6}}, {"Nothing", {}}};
        if (masks) {
            layout.objects[0].smoothing = true;
            layout.objects[0].masks = sideMasks();
        }
        MeshObject& box = addSceneObject(t.model, layout, 0);
        box.texCoords = new Vec2[8]();
        box.texCoordCount = 8;
        ModelImporter().buildVertexNormals(t.model);
    }
};

TEST(DrawMeshGroups, OneBatchPerGroupInItsMaterialEachFaceOnce) {
    for (bool masks : {false, true}) {
        SCOPED_TRACE(masks ? "with masks" : "without masks");
        GroupedBox g(masks);
        DrawMesh mesh;
        ASSERT_TRUE(buildDrawMesh(g.t.model, mesh));
        // Ungrouped faces in the object's material, then red, blue, red again; empty groups give no batch.
        struct Expected {
            int32_t material;
            bool textured;
            std::vector<int> faces;
        };
        const std::vector<Expected> expected = {
            {0, false, {8, 9, 10, 11}}, {1, false, {0, 1, 2, 3}}, {2, true, {4, 5, 7}}, {1, false, {6}}};
        ASSERT_EQ(mesh.batchCount, expected.size());
        EXPECT_EQ(mesh.indexCount, 36u);
        EXPECT_EQ(mesh.vertexCount, masks ? 24u : 8u);
        const MeshObject& box = g.t.model.objects[0];
        for (size_t b = 0; b < expected.size(); ++b) {
            const DrawBatch& batch = mesh.batches[b];
            EXPECT_EQ(batch.objectIndex, 0);
            EXPECT_EQ(batch.materialIndex, expected[b].material) << "batch " << b;
            EXPECT_EQ(batch.textured, expected[b].textured) << "batch " << b;
            ASSERT_EQ(batch.indexCount, 3 * expected[b].faces.size());
            for (size_t i = 0; i < batch.indexCount; ++i) {
                const uint32_t index = mesh.indices[batch.firstIndex + i];
                ASSERT_LT(index, mesh.vertexCount);
                const Triangle& face = box.faces[expected[b].faces[i / 3]];
                EXPECT_TRUE(near(mesh.vertices[index].position, box.positions[face.vertex[i % 3]], 0));
                if (masks) {  // flat sides: every corner's normal is its side's axis
                    const int side = expected[b].faces[i / 3] / 2;
                    Vec3 axis{0, 0, 0};
                    (&axis.x)[side / 2] = side % 2 == 0 ? 1.0f : -1.0f;
                    EXPECT_TRUE(near(mesh.vertices[index].normal, axis)) << "face " << expected[b].faces[i / 3];
                } else {
                    EXPECT_TRUE(near(mesh.vertices[index].normal, box.normals[face.vertex[i % 3]], 0));
                }
            }
        }
    }
}

TEST(DrawMeshGroups, FaceGroupsWithoutGroupsOrMasksDrawAsBefore) {
    OwnedModel plain, extras;
    addSceneObject(plain.model, boxScene(), -1);
    MeshObject& o = addSceneObject(extras.model, boxScene(), -1);
    o.faceGroups = new FaceGroups();
    DrawMesh a, b;
    ASSERT_TRUE(buildDrawMesh(plain.model, a));
    ASSERT_TRUE(buildDrawMesh(extras.model, b));
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    ASSERT_EQ(a.indexCount, b.indexCount);
    ASSERT_EQ(a.batchCount, 1u);
    ASSERT_EQ(b.batchCount, 1u);
    EXPECT_EQ(std::memcmp(a.vertices.get(), b.vertices.get(), sizeof(DrawVertex) * a.vertexCount), 0);
    EXPECT_EQ(std::memcmp(a.indices.get(), b.indices.get(), sizeof(uint32_t) * a.indexCount), 0);
}

}  // namespace
