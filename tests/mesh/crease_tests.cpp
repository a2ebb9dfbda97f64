// SPDX-License-Identifier: MIT
// Crease-angle normals for objects without smoothing groups, against the definition on
// small meshes built in memory, and in the draw mesh behind its option.
#include <cmath>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "mesh3ds/crease_normals.h"
#include "mesh3ds/draw_mesh.h"
#include "face_group_files.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

struct OwnedModel {
    Model model;
    ~OwnedModel() { freeModelArrays(model); }
};

Vec3 outward(const MeshObject& o, int32_t f) {
    const int32_t* c = o.faces[f].vertex;
    const Vec3 p0 = o.positions[c[0]], p1 = o.positions[c[1]], p2 = o.positions[c[2]];
    const double e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    return {float(e1[1] * e2[2] - e1[2] * e2[1]), float(e1[2] * e2[0] - e1[0] * e2[2]),
            float(e1[0] * e2[1] - e1[1] * e2[0])};
}

Vec3 unit(Vec3 v) {
    const double l = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    return {float(v.x / l), float(v.y / l), float(v.z / l)};
}

double angleBetween(Vec3 a, Vec3 b) {
    const Vec3 ua = unit(a), ub = unit(b);
    const double d = double(ua.x) * ub.x + double(ua.y) * ub.y + double(ua.z) * ub.z;
    return std::acos(std::fmax(-1.0, std::fmin(1.0, d))) * 180.0 / 3.14159265358979323846;
}

// The definition: the faces around the corner's vertex within the angle of the corner's
// face, their outward normals weighted by area, normalised.
Vec3 referenceNormal(const MeshObject& o, int32_t face, int32_t vertex, double degrees) {
    Vec3 sum{0, 0, 0};
    for (int32_t g = 0; g < o.faceCount; ++g) {
        const int32_t* c = o.faces[g].vertex;
        if (c[0] != vertex && c[1] != vertex && c[2] != vertex) continue;
        if (g != face && angleBetween(outward(o, face), outward(o, g)) > degrees + 1e-3) continue;
        const Vec3 n = outward(o, g);
        sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
    return unit(sum);
}

bool near(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// A strip bent around the z axis in `steps` flat panels of `stepDegrees` each.
Scene bentStrip(int steps, float stepDegrees) {
    Scene s = meshScene();
    SceneObject& mesh = s.objects[0];
    for (int i = 0; i <= steps; ++i) {
        const double a = double(i) * double(stepDegrees) * 3.14159265358979323846 / 180.0;
        for (float z : {0.0f, 1.0f}) {
            mesh.positions.push_back(float(std::cos(a)));
            mesh.positions.push_back(float(std::sin(a)));
            mesh.positions.push_back(z);
        }
    }
    for (int i = 0; i < steps; ++i) {
        const auto b = static_cast<uint16_t>(2 * i);
        for (uint16_t v : {b, uint16_t(b + 2), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 1)}) mesh.faces.push_back(v);
    }
    return s;
}

// A fan of `count` thin triangles around vertex 0, alternately tilted up and down by 45
// degrees: every neighbour pair meets at 90 degrees.
Scene spikyFan(int count) {
    Scene s = meshScene();
    SceneObject& mesh = s.objects[0];
    mesh.positions = {0, 0, 0};
    for (int i = 0; i <= count; ++i) {
        const double a = i * 2 * 3.14159265358979323846 / (count + 1);
        mesh.positions.push_back(float(std::cos(a)));
        mesh.positions.push_back(float(std::sin(a)));
        mesh.positions.push_back(i % 2 ? 1.0f : -1.0f);
    }
    for (int i = 0; i < count; ++i)
        for (int v : {0, i + 1, i + 2}) mesh.faces.push_back(static_cast<uint16_t>(v));
    return s;
}

struct CreaseCase {
    const char* name;
    std::function<Scene()> mesh;
    float degrees;
    uint32_t drawVertices;  // the distinct normals around each vertex, added up
};

class CreaseNormals : public ::testing::TestWithParam<CreaseCase> {};

TEST_P(CreaseNormals, FollowTheDefinition) {
    const CreaseCase& c = GetParam();
    OwnedModel owned;
    MeshObject& o = addSceneObject(owned.model, c.mesh());
    SmoothedCorners corners;
    ASSERT_TRUE(creaseAngleNormals(o, c.degrees, corners));
    EXPECT_EQ(corners.vertexCount, c.drawVertices);
    EXPECT_EQ(corners.firstSplit, static_cast<uint32_t>(o.vertexCount));
    for (int32_t f = 0; f < o.faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = o.faces[f].vertex[k];
            const uint32_t d = corners.cornerOf(o, size_t(f), size_t(k));
            ASSERT_LT(d, corners.vertexCount);
            EXPECT_EQ(corners.sourceOf(d), v);
            const Vec3 want = referenceNormal(o, f, v, std::fmin(180.0, std::fmax(0.0, c.degrees)));
            const Vec3 got = corners.normals[d];
            EXPECT_TRUE(near(got, want)) << "face " << f << " corner " << k << ": " << got.x << " " << got.y << " "
                                         << got.z << ", expected " << want.x << " " << want.y << " " << want.z;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreaseNormals,
    ::testing::Values(
        // Every box edge is 90 degrees: three normals at each corner, the box drawn faceted.
        CreaseCase{"BoxAt60IsFaceted", boxScene, 60, 24},
        CreaseCase{"BoxAt90JoinsItsSides", boxScene, 90, 8},
        CreaseCase{"BoxAt180IsSmooth", boxScene, 180, 8},
        CreaseCase{"BoxAt0IsFlat", boxScene, 0, 24},
        CreaseCase{"NegativeAngleIsFlat", boxScene, -10, 24},
        // Panels 20 degrees apart: smooth at 60, faceted at 10.
        CreaseCase{"GentleBendAt60IsSmooth", [] { return bentStrip(6, 20); }, 60, 14},
        CreaseCase{"GentleBendAt10IsFaceted", [] { return bentStrip(6, 20); }, 10, 24},
        // A sharp fold in the middle of a gentle bend: one crease line.
        CreaseCase{"SharpFoldStaysSharp", [] { return bentStrip(2, 80); }, 60, 8}),
    [](const ::testing::TestParamInfo<CreaseCase>& row) { return row.param.name; });

TEST(CreaseNormals, AVertexWithManyFacesStaysBoundedAndInRange) {
    // 2000 faces at one vertex, each at 90 degrees to its neighbours: the clusters are
    // bounded, every corner still gets a draw vertex of its own vertex and a unit normal.
    OwnedModel owned;
    MeshObject& o = addSceneObject(owned.model, spikyFan(2000));
    SmoothedCorners corners;
    ASSERT_TRUE(creaseAngleNormals(o, 60, corners));
    for (int32_t f = 0; f < o.faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint32_t d = corners.cornerOf(o, size_t(f), size_t(k));
            ASSERT_LT(d, corners.vertexCount);
            EXPECT_EQ(corners.sourceOf(d), o.faces[f].vertex[k]);
            const Vec3 n = corners.normals[d];
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-4);
        }
    // The centre's corners share a few clustered draw vertices, not 2000.
    std::set<uint32_t> centre;
    for (int32_t f = 0; f < o.faceCount; ++f) centre.insert(corners.cornerOf(o, size_t(f), 0));
    EXPECT_GE(centre.size(), 2u);
    EXPECT_LE(centre.size(), size_t(2 * CREASE_EXACT_FACES));
}

TEST(CreaseNormals, DrawMeshUsesThemOnlyForObjectsWithoutMasksAndOnlyWhenAsked) {
    OwnedModel owned;
    Scene masked = boxScene();
    masked.objects[0].smoothing = true;
    masked.objects[0].masks = std::vector<uint32_t>(12, 1);  // one group: smooth whatever the angle
    addSceneObject(owned.model, masked);
    addSceneObject(owned.model, boxScene());  // no smoothing data
    owned.model.objectCount = 2;
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.buildVertexNormals(owned.model);

    DrawMesh plain, withoutOption, creased;
    ASSERT_TRUE(buildDrawMesh(owned.model, plain));
    ASSERT_TRUE(buildDrawMesh(owned.model, withoutOption, DrawMeshOptions()));
    DrawMeshOptions options;
    options.creaseDegrees = 60;
    ASSERT_TRUE(buildDrawMesh(owned.model, creased, options));
    // The masked box keeps its 8 smooth vertices; the other gets 24 faceted ones instead of
    // the import's 8.
    EXPECT_EQ(plain.vertexCount, 16u);
    EXPECT_EQ(withoutOption.vertexCount, plain.vertexCount);
    EXPECT_EQ(0, std::memcmp(plain.vertices.get(), withoutOption.vertices.get(), sizeof(DrawVertex) * 16));
    EXPECT_EQ(creased.vertexCount, 8u + 24u);
    EXPECT_EQ(0, std::memcmp(plain.vertices.get(), creased.vertices.get(), sizeof(DrawVertex) * 8));
    for (uint32_t i = 0; i < creased.indexCount; ++i) ASSERT_LT(creased.indices[i], creased.vertexCount);
    for (uint32_t v = 8; v < creased.vertexCount; ++v) {
        const Vec3 n = creased.vertices[v].normal;
        // Faceted box normals lie on an axis.
        const int onAxis = (std::fabs(n.x) > 0.999f) + (std::fabs(n.y) > 0.999f) + (std::fabs(n.z) > 0.999f);
        EXPECT_EQ(onAxis, 1) << v;
    }
}

}  // namespace
