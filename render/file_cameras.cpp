// SPDX-License-Identifier: MIT
#include "render/file_cameras.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "render/neutral_light.h"

using namespace import3ds;

namespace {

// Sets GL up to look through one of the file's cameras and steps through their indices. The lens
// angle and the bounding sphere give the projection; eye, target and roll give the view, which is
// multiplied on after the lights are set.
constexpr double DEGREES = 57.29577951308232;

}  // namespace

void placeSceneCamera(const CameraView& view, const ModelBounds& bounds, int width, int height) {
    const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
    // The file's field of view is horizontal; gluPerspective takes the vertical one.
    const double horizontal = view.fieldOfView > 0 && view.fieldOfView < 179 ? view.fieldOfView : 45.0;
    // The half-angle's tangent scales with the picture side, not the angle itself: 45 degrees
    // across at 4:3 gives about 34.5 degrees upwards.
    const double vertical = 2.0 * std::atan(std::tan(horizontal / 2.0 / DEGREES) / aspect) * DEGREES;
    const double eye[3] = {view.eye.x, view.eye.y, view.eye.z};
    double dir[3] = {view.target.x - eye[0], view.target.y - eye[1], view.target.z - eye[2]};
    double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    if (!(length > 0)) {
        dir[0] = 0;
        dir[1] = 0;
        dir[2] = -1;
        length = 1;
    }
    for (double& d : dir) d /= length;
    double distance = 0;
    for (int a = 0; a < 3; ++a) distance += (eye[a] - bounds.center[a]) * (eye[a] - bounds.center[a]);
    distance = std::sqrt(distance);
    const double radius = bounds.radius > 0 ? bounds.radius : 1.0;
    const double farPlane = distance + radius * 1.05;
    // The planes hug the sphere to save depth precision: distance 10 and radius 2 give 7.9 and
    // 12.1. With the eye inside the sphere the difference turns negative, and the near plane stays
    // a small positive share of the far one.
    const double nearPlane = distance - radius * 1.05 > farPlane * 1e-4 ? distance - radius * 1.05 : farPlane * 1e-4;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(vertical, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    applyNeutralLighting();
    // Up is the model's +y made square to the view, turned by the roll about the view.
    double up[3] = {0, 1, 0};
    // Looking almost straight up or down leaves nearly nothing of +y once the part along the view
    // is removed, so -z stands in.
    if (std::fabs(dir[1]) > 0.999) {
        up[1] = 0;
        up[2] = -1;
    }
    const double along = up[0] * dir[0] + up[1] * dir[1] + up[2] * dir[2];
    for (int a = 0; a < 3; ++a) up[a] -= along * dir[a];
    const double side[3] = {dir[1] * up[2] - dir[2] * up[1], dir[2] * up[0] - dir[0] * up[2],
                            dir[0] * up[1] - dir[1] * up[0]};
    const double roll = view.roll / DEGREES;
    double rolled[3];
    // side is as long as up, because dir is a unit vector square to it, so the roll turns without
    // stretching; 90 degrees points up to the viewer's right.
    for (int a = 0; a < 3; ++a) rolled[a] = up[a] * std::cos(roll) + side[a] * std::sin(roll);
    gluLookAt(eye[0], eye[1], eye[2], view.target.x, view.target.y, view.target.z, rolled[0], rolled[1], rolled[2]);
}

// With two cameras the steps run -1, 0, 1, -1; with none it stays at -1.
int nextCamera(int current, int cameraCount) { return current + 1 < cameraCount ? current + 1 : -1; }
