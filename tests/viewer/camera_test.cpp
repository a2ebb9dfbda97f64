// SPDX-License-Identifier: MIT
// The file mode's camera maths: framing at every scale and with stray vertices, orbit
// without flips, zoom limits, pan, and planes that hold the model. No GL.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render/orbit_camera.h"
#include "mesh3ds/model_bounds.h"

using namespace import3ds;

namespace {

const double PI = 3.14159265358979323846;

double distance3(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The share of the picture's shorter side that the model's sphere covers, seen from the eye.
double sphereShare(const OrbitCamera& camera, double aspect) {
    double eye[3];
    cameraEye(camera, eye);
    const double angular = std::asin(std::min(1.0, camera.radius / distance3(eye, camera.center)));
    double halfField = CAMERA_FIELD_OF_VIEW * PI / 360.0;
    if (aspect < 1) {
        halfField = std::atan(std::tan(halfField) * aspect);
    }
    return std::tan(angular) / std::tan(halfField);
}

// A cube of side `size` at `offset`, its 8 corners in 12 faces, plus stray vertices no face names.
struct CubeModel {
    Model model;
    CubeModel(double size, double offset, const std::vector<Vec3>& strays) {
        MeshObject object{};
        object.vertexCount = static_cast<int32_t>(8 + strays.size());
        object.positions = new Vec3[static_cast<size_t>(object.vertexCount)];
        for (int i = 0; i < 8; ++i) {
            object.positions[i] = Vec3{static_cast<float>(offset + ((i & 1) ? size : 0)),
                                       static_cast<float>(offset + ((i & 2) ? size : 0)),
                                       static_cast<float>(offset + ((i & 4) ? size : 0))};
        }
        for (size_t i = 0; i < strays.size(); ++i) {
            object.positions[8 + i] = strays[i];
        }
        const int32_t corners[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 5, 1}, {0, 4, 5},
                                        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        object.faceCount = 12;
        object.faces = new Triangle[12];
        for (int f = 0; f < 12; ++f) {
            std::memcpy(object.faces[f].vertex, corners[f], sizeof corners[f]);
        }
        model.objects.push_back(object);
        model.objectCount = 1;
    }
    ~CubeModel() { freeModelArrays(model); }
};

struct FramingCase {
    const char* name;
    double size;    // cube side
    double offset;  // cube corner
    std::vector<Vec3> strays;
    double aspect;
};

class CameraFraming : public ::testing::TestWithParam<FramingCase> {};

// Most of the picture, whatever the scale or the stray points, and the whole sphere
// between the planes.
TEST_P(CameraFraming, SphereFillsMostOfThePictureBetweenThePlanes) {
    const FramingCase& c = GetParam();
    CubeModel cube(c.size, c.offset, c.strays);
    const OrbitCamera camera = frameCamera(usedVertexBounds(cube.model), c.aspect);
    EXPECT_NEAR(camera.radius, c.size * std::sqrt(3.0) / 2, c.size * 1e-5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(camera.center[i], c.offset + c.size / 2, c.size * 1e-4) << i;
    }
    const double share = sphereShare(camera, c.aspect);
    EXPECT_GT(share, 0.75);
    EXPECT_LT(share, 1.0);
    double eye[3];
    cameraEye(camera, eye);
    EXPECT_GT(eye[1], camera.center[1]);  // from above
    double nearPlane = 0;
    double farPlane = 0;
    cameraPlanes(camera, nearPlane, farPlane);
    const double reach = distance3(eye, camera.center);
    EXPECT_GT(nearPlane, 0);
    EXPECT_LT(nearPlane, reach - camera.radius);
    EXPECT_GT(farPlane, reach + camera.radius);
    EXPECT_LT(farPlane / nearPlane, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, CameraFraming,
    ::testing::Values(FramingCase{"unit", 1, -0.5, {}, 700.0 / 500.0},
                      FramingCase{"large_far_out", 1e5, 3e5, {}, 700.0 / 500.0},
                      FramingCase{"tiny", 1e-3, 2e-3, {}, 700.0 / 500.0},
                      FramingCase{"tall_window", 2, 0, {}, 0.5},
                      FramingCase{"stray_vertices", 1, 0, {{1e35f, 0, 0}, {-3e38f, 1e30f, 2}}, 1.0}),
    [](const ::testing::TestParamInfo<FramingCase>& row) { return std::string(row.param.name); });

TEST(CameraFramingEdges, EmptyAndSinglePointGetAPositiveRadius) {
    ModelBounds empty;
    EXPECT_EQ(frameCamera(empty, 1).radius, 1);
    ModelBounds point;
    point.empty = false;
    point.center[0] = 1e5;
    const OrbitCamera camera = frameCamera(point, 1);
    EXPECT_NEAR(camera.radius, 100, 1e-9);
    EXPECT_EQ(camera.target[0], 1e5);
}

OrbitCamera unitCamera() {
    ModelBounds bounds;
    bounds.empty = false;
    bounds.radius = 2;
    bounds.center[0] = 10;
    return frameCamera(bounds, 1);
}

struct OrbitCase {
    const char* name;
    double dx, dy;  // pixels, in a 500-pixel window
    double yaw, pitch;
};

class CameraOrbit : public ::testing::TestWithParam<OrbitCase> {};

// The target and distance stay, the angles follow the pointer, the up vector never turns
// over however far the drag goes.
TEST_P(CameraOrbit, TurnsAroundTheTargetWithoutFlipping) {
    const OrbitCase& c = GetParam();
    OrbitCamera camera = unitCamera();
    const double distance = camera.distance;
    orbitCamera(camera, c.dx, c.dy, 500);
    EXPECT_NEAR(camera.yaw, c.yaw, 1e-9);
    EXPECT_NEAR(camera.pitch, c.pitch, 1e-9);
    double eye[3];
    cameraEye(camera, eye);
    EXPECT_NEAR(distance3(eye, camera.target), distance, distance * 1e-12);
    double right[3];
    double up[3];
    cameraAxes(camera, right, up);
    EXPECT_GT(up[1], 0);
    EXPECT_NEAR(right[0] * up[0] + right[1] * up[1] + right[2] * up[2], 0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, CameraOrbit,
    ::testing::Values(OrbitCase{"none", 0, 0, CAMERA_START_YAW, CAMERA_START_PITCH},
                      OrbitCase{"half_window_right", 250, 0, CAMERA_START_YAW - 90, CAMERA_START_PITCH},
                      OrbitCase{"down_a_little", 0, 50, CAMERA_START_YAW, CAMERA_START_PITCH + 18},
                      OrbitCase{"far_over_the_top", 0, 5000, CAMERA_START_YAW, CAMERA_MAX_PITCH},
                      OrbitCase{"far_under", 0, -5000, CAMERA_START_YAW, -CAMERA_MAX_PITCH},
                      OrbitCase{"full_turn_wraps", -1000, 0, std::fmod(CAMERA_START_YAW + 360, 360), CAMERA_START_PITCH}),
    [](const ::testing::TestParamInfo<OrbitCase>& row) { return std::string(row.param.name); });

struct ZoomCase {
    const char* name;
    double factor;
    int times;
    double wantDistanceOverRadius;  // < 0: the framed distance times -value
};

class CameraZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(CameraZoom, StaysWithinItsLimits) {
    const ZoomCase& c = GetParam();
    OrbitCamera camera = unitCamera();
    for (int i = 0; i < c.times; ++i) {
        zoomCamera(camera, c.factor);
    }
    const double want = c.wantDistanceOverRadius >= 0 ? c.wantDistanceOverRadius * camera.radius
                                                      : -c.wantDistanceOverRadius * camera.framedDistance;
    EXPECT_NEAR(camera.distance, want, want * 1e-9);
    double nearPlane = 0;
    double farPlane = 0;
    cameraPlanes(camera, nearPlane, farPlane);
    EXPECT_GT(nearPlane, 0);
    EXPECT_LE(farPlane / nearPlane, 1e4 * (1 + 1e-12));
}

INSTANTIATE_TEST_SUITE_P(
    Factors, CameraZoom,
    ::testing::Values(ZoomCase{"one_step_in", 0.5, 1, -0.5}, ZoomCase{"in_to_the_limit", 0.5, 100, CAMERA_MIN_ZOOM},
                      ZoomCase{"out_to_the_limit", 2, 100, -CAMERA_MAX_ZOOM}, ZoomCase{"zero_ignored", 0, 1, -1},
                      ZoomCase{"negative_ignored", -3, 1, -1}, ZoomCase{"infinite_ignored", HUGE_VAL, 1, -1},
                      ZoomCase{"nan_ignored", std::nan(""), 1, -1}),
    [](const ::testing::TestParamInfo<ZoomCase>& row) { return std::string(row.param.name); });

// A drag to the right moves the target left along the camera's right axis by the width the
// pixels span at its depth, so the model follows the pointer; far drags stop at the limit.
TEST(CameraPan, TargetFollowsThePointerUpToTheLimit) {
    OrbitCamera camera = unitCamera();
    double right[3];
    double up[3];
    cameraAxes(camera, right, up);
    const double unitsPerPixel = 2 * camera.distance * std::tan(CAMERA_FIELD_OF_VIEW * PI / 360.0) / 500;
    panCamera(camera, 10, -20, 500);
    for (int i = 0; i < 3; ++i) {
        const double want = camera.center[i] + (-10 * right[i] - 20 * up[i]) * unitsPerPixel;
        EXPECT_NEAR(camera.target[i], want, 1e-9) << i;
    }
    const double distance = camera.distance;
    panCamera(camera, 1e6, 0, 500);
    EXPECT_NEAR(distance3(camera.target, camera.center), CAMERA_MAX_PAN * camera.radius, 1e-9);
    EXPECT_EQ(camera.distance, distance);
    // The planes follow the centre, not the target: the model stays between them.
    double eye[3];
    cameraEye(camera, eye);
    double nearPlane = 0;
    double farPlane = 0;
    cameraPlanes(camera, nearPlane, farPlane);
    EXPECT_GT(farPlane, distance3(eye, camera.center) + camera.radius);
    reframeCamera(camera, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(camera.target[i], camera.center[i]);
    }
}

}  // namespace
