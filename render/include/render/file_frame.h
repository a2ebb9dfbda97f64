// SPDX-License-Identifier: MIT
// The pieces of the file mode's frame that every program drawing a model file the viewer's
// way shares: its one-time GL state, its grey gradient and its orbit camera with the lights
// fixed to the eye. No GLUT; every call needs a current GL context.
#pragma once

#include "render/orbit_camera.h"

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
