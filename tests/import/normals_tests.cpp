// SPDX-License-Identifier: MIT
// Vertex normals: printed lines, the worked examples, degenerate faces, and the linear
// computation against the per-vertex search it replaces, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "import_support.h"

using namespace import3ds;

namespace {

// Builds a model in memory (positions already held y-up) and gives it normals.
struct MemoryMesh {
    Model model;
    explicit MemoryMesh(const std::vector<Vec3>& positions, const std::vector<Triangle>& faces) {
        MeshObject o{};
        o.vertexCount = static_cast<int32_t>(positions.size());
        o.positions = new Vec3[positions.size()];
        std::copy(positions.begin(), positions.end(), o.positions);
        o.faceCount = static_cast<int32_t>(faces.size());
        o.faces = new Triangle[faces.size()];
        std::copy(faces.begin(), faces.end(), o.faces);
        model.objects.push_back(o);
        model.objectCount = 1;
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.buildVertexNormals(model);
    }
    ~MemoryMesh() { freeModelArrays(model); }
    const Vec3& normal(int v) const { return model.objects[0].normals[v]; }
};

// The definition in plain float arithmetic, one rounding per operation: each face's
// (p0 - p2) x (p2 - p1), summed per vertex from zero, divided by minus the count, then by
// the length taken in double precision and held as a float.
Vec3 vecSub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 vecAdd(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 vecDiv(Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
Vec3 vecCross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 vecNormalize(Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    const auto length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    return {v.x / length, v.y / length, v.z / length};
}

// The per-vertex search: for every vertex, every face in ascending order.
std::vector<Vec3> searchNormals(const std::vector<Vec3>& p, const std::vector<Triangle>& faces) {
    std::vector<Vec3> faceNormals;
    for (const Triangle& t : faces) {
        const Vec3 p0 = p[static_cast<size_t>(t.vertex[0])], p1 = p[static_cast<size_t>(t.vertex[1])],
                   p2 = p[static_cast<size_t>(t.vertex[2])];
        faceNormals.push_back(vecCross(vecSub(p0, p2), vecSub(p2, p1)));
    }
    std::vector<Vec3> normals;
    for (int32_t v = 0; v < static_cast<int32_t>(p.size()); ++v) {
        Vec3 sum{0, 0, 0};
        int k = 0;
        for (size_t f = 0; f < faces.size(); ++f) {
            const int32_t* c = faces[f].vertex;
            if (c[0] == v || c[1] == v || c[2] == v) {
                sum = vecAdd(sum, faceNormals[f]);
                ++k;
            }
        }
        normals.push_back(vecNormalize(vecDiv(sum, static_cast<float>(-k))));
    }
    return normals;
}

void expectNear(const Vec3& a, float x, float y, float z) {
    EXPECT_NEAR(a.x, x, 1e-6f);
    EXPECT_NEAR(a.y, y, 1e-6f);
    EXPECT_NEAR(a.z, z, 1e-6f);
}

TEST(Normals, SingleTriangleFacesCounterClockwiseSide) {
    MemoryMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    for (int v = 0; v < 3; ++v) expectNear(m.normal(v), 0, 0, 1);
}

TEST(Normals, LargerFacesWeighMore) {
    MemoryMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 3}}, {{{0, 1, 2}}, {{0, 3, 1}}});
    expectNear(m.normal(0), 0, 0.948683f, 0.316228f);
    expectNear(m.normal(1), 0, 0.948683f, 0.316228f);
    expectNear(m.normal(2), 0, 0, 1);
    expectNear(m.normal(3), 0, 1, 0);
}

TEST(Normals, DegenerateFacesAndUnusedVertices) {
    // Face 1 names vertex 0 twice (counted once); face 2 has two equal corner positions
    // (normal zero, still counted); vertex 4 is used by no face.
    MemoryMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}},
                 {{{0, 1, 2}}, {{0, 0, 2}}, {{1, 3, 2}}});
    expectNear(m.normal(0), 0, 0, 1);
    expectNear(m.normal(1), 0, 0, 1);
    const Vec3 unused = m.normal(4);
    EXPECT_TRUE(std::isnan(unused.x) && std::isnan(unused.y) && std::isnan(unused.z));
    const Vec3 three = m.normal(3);  // only the zero-area face uses it
    EXPECT_TRUE(std::isnan(three.x));
}

TEST(Normals, LinearComputationMatchesThePerVertexSearchBitForBit) {
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 40; ++trial) {
        const int vertices = 3 + static_cast<int>(rng() % 300);
        const int faces = static_cast<int>(rng() % 600);
        std::uniform_real_distribution<float> coord(-100.f, 100.f);
        std::vector<Vec3> p;
        for (int i = 0; i < vertices; ++i) p.push_back({coord(rng), coord(rng), coord(rng)});
        std::vector<Triangle> t;
        for (int i = 0; i < faces; ++i) {
            Triangle f;
            // Small index range now and then, so repeated corners and shared vertices are common.
            const uint32_t range = (i % 7 == 0) ? 4u : static_cast<uint32_t>(vertices);
            for (int32_t& c : f.vertex) c = static_cast<int32_t>(rng() % range);
            t.push_back(f);
        }
        MemoryMesh m(p, t);
        const std::vector<Vec3> expected = searchNormals(p, t);
        for (int v = 0; v < vertices; ++v)
            ASSERT_EQ(std::memcmp(&m.normal(v), &expected[static_cast<size_t>(v)], sizeof(Vec3)), 0)
                << "trial " << trial << " vertex " << v;
    }
}

TEST(Normals, OneLinePerObjectInOrder) {
    auto bytes = editorFile([](ChunkWriter& w) {
        for (const char* n : {"a", "b", "c"}) meshObject(w, n, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
    });
    auto r = importBytes(bytes);
    EXPECT_NE(r->out.find("Computing face normals...\n\tSub object 0...\n\tSub object 1...\n\tSub object 2...\n"
                          "Done with face normals...\n"),
              std::string::npos);
}

}  // namespace
