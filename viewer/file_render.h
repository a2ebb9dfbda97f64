// SPDX-License-Identifier: MIT
// One frame of the file mode without the buffer swap: the grey gradient, the lights, the
// camera and the model. Needs a current GL context; no GLUT.
#pragma once

#include "render/orbit_camera.h"
#include "file_scene.h"

struct FileViewSettings {
    bool wireframe = false;
    bool textures = true;
    bool lighting = true;
    bool transparency = true;  // see-through materials blended; off: all drawn opaque
};

// Viewport over width x height, background, lights fixed to the eye, projection and
// camera from `camera`, then the scene: one draw per batch.
void drawFileFrame(const FileScene& scene, const OrbitCamera& camera, const FileViewSettings& settings, int width,
                   int height);
