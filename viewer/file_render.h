// SPDX-License-Identifier: MIT
// One frame of the file mode without the buffer swap: the grey gradient, the lights, the
// camera and the model. Needs a current GL context; no GLUT.
#pragma once

#include "viewer_files_core/camera.h"
#include "file_scene.h"

struct FileViewSettings {
    bool wireframe = false;
    bool textures = true;
    bool lighting = true;
    bool transparency = true;  // see-through materials blended; off: all drawn opaque
};

// One-time state: depth test, smooth shading, colour tracking of both sides' ambient and
// diffuse, two-sided lighting, a white key light and a weaker fill light, culling off.
void initFileGlState();

// Viewport over width x height, background, lights fixed to the eye, projection and
// camera from `camera`, then the scene: one draw per batch.
void drawFileFrame(const FileScene& scene, const OrbitCamera& camera, const FileViewSettings& settings, int width,
                   int height);
