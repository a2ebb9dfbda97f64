// SPDX-License-Identifier: MIT
// Orbit, zoom and pan of the file mode's camera.
#include "render/orbit_camera.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds a camera that circles a target: orbiting changes yaw and pitch, zooming the distance and
// panning the target, while cameraEye, cameraAxes and cameraPlanes work out the view from these on
// each call. frameCamera has to fill the camera first, because the zoom and pan limits and the
// clipping planes are measured against its radius and framedDistance. setCameraAspect and
// reframeCamera renew framedDistance for a new picture shape.
const double PI = 3.14159265358979323846;
// The sphere's silhouette takes this share of the picture's shorter side.
const double FILL = 0.85;
const double POINT_RADIUS_SHARE = 1e-3;
const double POINT_RADIUS_FLOOR = 1e-6;
const double PLANE_MARGIN = 1.01;  // planes a little outside the sphere
const double MAX_DEPTH_RATIO = 1e4;

double radians(double degrees) { return degrees * PI / 180.0; }

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Distance at which a sphere of radius r fills FILL of the smaller field of view.
double framingDistance(double radius, double aspect) {
    const double halfVertical = radians(CAMERA_FIELD_OF_VIEW) / 2;
    double halfSmaller = halfVertical;
    // In a picture taller than wide the horizontal angle is the smaller one: at aspect 0.5 its
    // half-angle has half the tangent of the vertical one. An aspect of zero or less keeps the
    // vertical angle.
    if (aspect > 0 && aspect < 1) {
        halfSmaller = std::atan(std::tan(halfVertical) * aspect);
    }
    // Sine, not tangent: the line of sight that touches the sphere meets its radius at a right
    // angle, so sin(angle) = radius / distance.
    return radius / (FILL * std::sin(halfSmaller));
}

double framingRadius(const ModelBounds& bounds) {
    if (bounds.empty) {
        return 1;
    }
    if (bounds.radius > 0) {
        return bounds.radius;
    }
    // A single point still needs a size, or the distance would be 0. A point 50 from the origin
    // gets 0.05; one at the origin gets the floor.
    return std::max(POINT_RADIUS_SHARE * length3(bounds.center), POINT_RADIUS_FLOOR);
}

}  // namespace

OrbitCamera frameCamera(const ModelBounds& bounds, double aspect) {
    OrbitCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.center[i] = bounds.empty ? 0 : bounds.center[i];
        camera.target[i] = camera.center[i];
    }
    camera.radius = framingRadius(bounds);
    camera.framedDistance = framingDistance(camera.radius, aspect);
    camera.distance = camera.framedDistance;
    return camera;
}

// Undoes pan and zoom but leaves yaw and pitch as they are.
void reframeCamera(OrbitCamera& camera, double aspect) {
    for (int i = 0; i < 3; ++i) {
        camera.target[i] = camera.center[i];
    }
    camera.framedDistance = framingDistance(camera.radius, aspect);
    camera.distance = camera.framedDistance;
}

void setCameraAspect(OrbitCamera& camera, double aspect) {
    // Read before framedDistance changes, so a camera at half the framing distance stays at half
    // of the new one.
    const double zoom = camera.distance / camera.framedDistance;
    camera.framedDistance = framingDistance(camera.radius, aspect);
    camera.distance = zoom * camera.framedDistance;
}

void orbitCamera(OrbitCamera& camera, double dx, double dy, int height) {
    // A drag over the whole height turns the camera by 180 degrees.
    const double degreesPerPixel = 180.0 / std::max(height, 1);
    // fmod keeps the sign, so yaw stays between -360 and 360: -370 becomes -10.
    camera.yaw = std::fmod(camera.yaw - dx * degreesPerPixel, 360.0);
    camera.pitch = std::clamp(camera.pitch + dy * degreesPerPixel, -CAMERA_MAX_PITCH, CAMERA_MAX_PITCH);
}

void zoomCamera(OrbitCamera& camera, double factor) {
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return;
    }
    const double nearest = CAMERA_MIN_ZOOM * camera.radius;
    const double farthest = CAMERA_MAX_ZOOM * camera.framedDistance;
    camera.distance = std::clamp(camera.distance * factor, nearest, farthest);
}

void panCamera(OrbitCamera& camera, double dx, double dy, int height) {
    // World units per pixel in the plane through the target, facing the eye.
    const double unitsPerPixel =
        2 * camera.distance * std::tan(radians(CAMERA_FIELD_OF_VIEW) / 2) / std::max(height, 1);
    double right[3];
    double up[3];
    cameraAxes(camera, right, up);
    double offset[3];
    for (int i = 0; i < 3; ++i) {
        // The target moves against the drag in x, so the model follows the pointer.
        offset[i] = camera.target[i] - camera.center[i] + (-dx * right[i] + dy * up[i]) * unitsPerPixel;
    }
    const double reach = length3(offset);
    const double limit = CAMERA_MAX_PAN * camera.radius;
    // Too long an offset is shortened along its own direction: reach 4 with limit 3 gives 0.75.
    const double scale = reach > limit ? limit / reach : 1.0;
    for (int i = 0; i < 3; ++i) {
        camera.target[i] = camera.center[i] + offset[i] * scale;
    }
}

void cameraEye(const OrbitCamera& camera, double eye[3]) {
    const double yaw = radians(camera.yaw);
    const double pitch = radians(camera.pitch);
    // Yaw 0 and pitch 0 put the eye on the +z side; positive yaw moves it towards +x, positive
    // pitch towards +y.
    const double toEye[3] = {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    for (int i = 0; i < 3; ++i) {
        eye[i] = camera.target[i] + camera.distance * toEye[i];
    }
}

void cameraAxes(const OrbitCamera& camera, double right[3], double up[3]) {
    const double yaw = radians(camera.yaw);
    const double pitch = radians(camera.pitch);
    right[0] = std::cos(yaw);
    right[1] = 0;
    right[2] = -std::sin(yaw);
    up[0] = -std::sin(pitch) * std::sin(yaw);
    up[1] = std::cos(pitch);
    up[2] = -std::sin(pitch) * std::cos(yaw);
}

void cameraPlanes(const OrbitCamera& camera, double& nearPlane, double& farPlane) {
    double eye[3];
    cameraEye(camera, eye);
    const double toCenter[3] = {camera.center[0] - eye[0], camera.center[1] - eye[1], camera.center[2] - eye[2]};
    // Measured to the centre, not the target: panning moves the target while the sphere stays.
    const double reach = length3(toCenter);
    farPlane = reach + PLANE_MARGIN * camera.radius;
    // Near or inside the sphere the difference can drop to zero or below, which a perspective
    // projection cannot take. With radius 1 and reach 1, far is 2.01 and near 0.000201.
    nearPlane = std::max(reach - PLANE_MARGIN * camera.radius, farPlane / MAX_DEPTH_RATIO);
}
