// SPDX-License-Identifier: MIT
// The single-model camera keeps every corner of the bounding box inside the picture, off its
// border, and in front of the near plane, whatever the model's shape and the picture's aspect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "snapshot_textures/model_framing.h"

using namespace import3ds;

namespace {

struct Vec {
    double x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec unit(Vec a) {
    const double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// Normalised device x and y of point p, and its depth along the view direction.
void project(const ModelFraming& f, double aspect, Vec p, double& ndcX, double& ndcY, double& depth) {
    const Vec eye{f.eye[0], f.eye[1], f.eye[2]};
    const Vec forward = unit(sub(Vec{f.center[0], f.center[1], f.center[2]}, eye));
    const Vec right = unit(cross(forward, Vec{0, 1, 0}));
    const Vec up = cross(right, forward);
    const Vec d = sub(p, eye);
    depth = dot(d, forward);
    const double t = std::tan(f.fieldOfView * 3.14159265358979323846 / 360.0);
    ndcX = dot(d, right) / (depth * t * aspect);
    ndcY = dot(d, up) / (depth * t);
}

struct Box {
    const char* name;
    Vec low, high;
};

void PrintTo(const Box& b, std::ostream* os) { *os << b.name; }

// One object whose vertices are the box's eight corners, each named by a face.
struct BoxModel {
    std::vector<Vec3> corners;
    std::vector<Triangle> faces = {{{0, 1, 2}}, {{3, 4, 5}}, {{6, 7, 0}}};
    Model model;
    explicit BoxModel(const Box& b) {
        for (int i = 0; i < 8; ++i) {
            corners.push_back(Vec3{float(i & 1 ? b.high.x : b.low.x), float(i & 2 ? b.high.y : b.low.y),
                                   float(i & 4 ? b.high.z : b.low.z)});
        }
        MeshObject object{};
        object.vertexCount = 8;
        object.positions = corners.data();
        object.faceCount = 3;
        object.faces = faces.data();
        model.objects.push_back(object);
        model.objectCount = 1;
    }
};

class FrameModel : public testing::TestWithParam<std::tuple<Box, double>> {};

TEST_P(FrameModel, EveryCornerIsInsideThePicture) {
    const Box& box = std::get<0>(GetParam());
    const double aspect = std::get<1>(GetParam());
    BoxModel m(box);
    const ModelFraming f = frameModel(m.model, aspect);
    ASSERT_TRUE(f.hasGeometry);
    double widest = 0;
    for (const Vec3& c : m.corners) {
        double x = 0, y = 0, depth = 0;
        project(f, aspect, Vec{c.x, c.y, c.z}, x, y, depth);
        EXPECT_GT(depth, f.nearPlane);
        EXPECT_LT(depth, f.farPlane);
        // A margin: no corner within a tenth of the picture's half-width of its border.
        EXPECT_LE(std::fabs(x), 0.9);
        EXPECT_LE(std::fabs(y), 0.9);
        widest = std::max({widest, std::fabs(x), std::fabs(y)});
    }
    // A sphere fit of a compact box fills a good part of the picture, not a corner of it.
    EXPECT_GT(widest, 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FrameModel,
    testing::Combine(testing::Values(Box{"cube", {-1, -1, -1}, {1, 1, 1}},
                                     Box{"offcentre_flat", {100, 5, 200}, {180, 5.5, 260}},
                                     Box{"tall", {0, 0, 0}, {0.2, 30, 0.1}},
                                     Box{"tiny", {1e-4, 1e-4, 1e-4}, {2e-4, 2e-4, 2e-4}}),
                     testing::Values(1.0, 2.0, 0.4)),
    [](const testing::TestParamInfo<std::tuple<Box, double>>& p) {
        return std::string(std::get<0>(p.param).name) + "_aspect" +
               std::to_string(int(std::get<1>(p.param) * 10));
    });

TEST(FrameModel, NothingToFrameWithoutVertices) {
    Model model;
    EXPECT_FALSE(frameModel(model, 1.0).hasGeometry);
    MeshObject empty{};
    model.objects.push_back(empty);
    model.objectCount = 1;
    EXPECT_FALSE(frameModel(model, 1.0).hasGeometry);
}

// A file keeps points far away that no face names (2e35 in a real one): the framing
// follows the faces, so the cube fills the picture as it would alone.
TEST(FrameModel, StrayVerticesDoNotShrinkTheModel) {
    BoxModel alone(Box{"cube", {-1, -1, -1}, {1, 1, 1}});
    BoxModel stray(Box{"cube", {-1, -1, -1}, {1, 1, 1}});
    stray.corners.push_back(Vec3{2e35f, -2e35f, 2e35f});
    stray.model.objects[0].positions = stray.corners.data();
    stray.model.objects[0].vertexCount = 9;
    const ModelFraming a = frameModel(alone.model, 1.0);
    const ModelFraming b = frameModel(stray.model, 1.0);
    ASSERT_TRUE(b.hasGeometry);
    EXPECT_DOUBLE_EQ(b.radius, a.radius);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(b.center[i], a.center[i]);
        EXPECT_DOUBLE_EQ(b.eye[i], a.eye[i]);
    }
}

TEST(FrameModel, NoFaceNothingToFrame) {
    BoxModel m(Box{"cube", {-1, -1, -1}, {1, 1, 1}});
    m.model.objects[0].faceCount = 0;
    EXPECT_FALSE(frameModel(m.model, 1.0).hasGeometry);
}

TEST(FrameModel, SinglePointGetsAUsableCamera) {
    std::vector<Vec3> point = {{3, 4, 5}};
    std::vector<Triangle> face = {{{0, 0, 0}}};
    Model model;
    MeshObject object{};
    object.vertexCount = 1;
    object.positions = point.data();
    object.faceCount = 1;
    object.faces = face.data();
    model.objects.push_back(object);
    model.objectCount = 1;
    const ModelFraming f = frameModel(model, 1.0);
    ASSERT_TRUE(f.hasGeometry);
    EXPECT_GT(f.nearPlane, 0);
    EXPECT_GT(f.farPlane, f.nearPlane);
    EXPECT_EQ(f.center[0], 3);
}

}  // namespace
