// SPDX-License-Identifier: MIT
// The file mode's frame: one model file made ready to draw (FileScene), its one-time GL
// state, its grey gradient, its orbit camera with the lights fixed to the eye, and the
// frame that draws the scene with them. No GLUT; every call needs a current GL context.
#pragma once

#include "import3ds/model.h"
#include "mesh3ds/model_bounds.h"
#include "render/file_animation.h"
#include "render/material_drawing.h"
#include "render/mesh_drawing.h"
#include "render/orbit_camera.h"

struct FileScene {
    import3ds::Model model;
    GpuMesh mesh;
    ModelBounds bounds;       // of the vertices that faces use
    bool endedEarly = false;  // the import stopped early (the file ended inside a chunk, or memory
                              // ran out); the scene holds what came before
    bool loaded = false;
    MaterialDrawing materials;  // what the materials say, for drawWithMaterials
    // The keyframer's instances and animation (render/file_animation.h).
    FileAnimation animation;
};

struct FileViewSettings {
    bool wireframe = false;
    bool textures = true;
    bool lighting = true;
    bool transparency = true;  // see-through materials blended; off: all drawn opaque
};

// One-time state: smooth shading, depth test, culling off.
void initFileGlState();

// A full-window quad from the bottom grey (88) to the top grey (168), drawn with no depth
// test, no lights and no texture, in fill mode; the projection and modelview matrices are
// left at the identity and GL_MODELVIEW selected, and the depth test on again.
void drawFileBackground();

// The projection of the camera's planes for a width x height picture, the neutral lights
// under the identity (so that they turn with the camera), then the camera's view. Leaves
// GL_MODELVIEW selected.
void placeOrbitCamera(const OrbitCamera& camera, int width, int height);

// One frame without the buffer swap: viewport over width x height, background, lights
// fixed to the eye, projection and view from `camera` (or the file's camera the scene looks
// through), then the scene: one draw per batch, or per batch of each instance.
void drawFileFrame(const FileScene& scene, const OrbitCamera& camera, const FileViewSettings& settings, int width,
                   int height);
