// SPDX-License-Identifier: MIT
// The file mode's camera: an orbit around a target point, with zoom and pan, framed on a
// model's bounding sphere. Pure maths, no GL: the caller hands the eye, target, up vector
// and planes to gluPerspective and gluLookAt.
#pragma once

#include "mesh3ds/model_bounds.h"

// Degrees. The start view: from the model's front (+z) turned towards +x, and above it.
const double CAMERA_START_YAW = 35.0;
const double CAMERA_START_PITCH = 25.0;
// Elevation stops short of the poles, so the fixed up vector (+y) never lines up with the
// view direction and the picture never flips over the top.
const double CAMERA_MAX_PITCH = 89.0;
const double CAMERA_FIELD_OF_VIEW = 30.0;  // vertical, degrees

struct OrbitCamera {
    double target[3] = {0, 0, 0};  // the point looked at and orbited
    double center[3] = {0, 0, 0};  // the model's centre; pan moves target away from it
    double radius = 1;             // the model's framing radius, always > 0
    double yaw = CAMERA_START_YAW;
    double pitch = CAMERA_START_PITCH;
    double distance = 1;        // eye to target
    double framedDistance = 1;  // the distance that frames the model
};

// The view that makes the model's sphere fill most of a picture of the given aspect
// (width / height), seen from the start angles. Empty bounds frame a unit sphere at the
// origin; a single point gets a radius of a thousandth of its distance from the origin,
// at least 1e-6, so that it frames at any scale.
OrbitCamera frameCamera(const ModelBounds& bounds, double aspect);

// Frames again for `aspect`: the target back on the centre, the framed distance; the
// angles stay.
void reframeCamera(OrbitCamera& camera, double aspect);

// A new picture aspect: the framed distance follows it, the zoom relative to it stays.
void setCameraAspect(OrbitCamera& camera, double aspect);

// Turns the view by pointer motion of (dx, dy) pixels in a window `height` pixels tall:
// the window's height is half a turn. Right turns the model right, down tilts it down.
void orbitCamera(OrbitCamera& camera, double dx, double dy, int height);

// Multiplies the distance by `factor` (below 1 comes closer), kept within
// [CAMERA_MIN_ZOOM, CAMERA_MAX_ZOOM] times the radius and the framed distance.
const double CAMERA_MIN_ZOOM = 0.05;  // times the radius
const double CAMERA_MAX_ZOOM = 20.0;  // times the framed distance
void zoomCamera(OrbitCamera& camera, double factor);

// Moves the target with the pointer by (dx, dy) pixels in a window `height` pixels tall, so
// that the point under the pointer at the target's depth follows it. The target stays
// within CAMERA_MAX_PAN radii of the centre.
const double CAMERA_MAX_PAN = 4.0;
void panCamera(OrbitCamera& camera, double dx, double dy, int height);

// The eye position, and the camera's right and up directions (unit vectors).
void cameraEye(const OrbitCamera& camera, double eye[3]);
void cameraAxes(const OrbitCamera& camera, double right[3], double up[3]);

// Near and far planes that hold the whole bounding sphere, with near > 0 and far / near at
// most 10^4 when the eye is inside it.
void cameraPlanes(const OrbitCamera& camera, double& nearPlane, double& farPlane);
