// SPDX-License-Identifier: MIT
// The GLUT-free core of the viewer: the two model slots, the spin, the one-time GL state,
// the lights, the projection and the drawing of one frame's contents. The viewer and the
// offscreen snapshot tool share it, so both draw exactly the same frames.
#pragma once

#include <cstdint>

#include "import3ds/model.h"

// The two model slots, empty until loadModel fills them. modelA is drawn first.
extern import3ds::Model modelA;
extern import3ds::Model modelB;

// Degrees. displayFrame turns modelA by spinAngle and modelB by minus spinAngle after one
// step, and leaves it two steps further (1.6 degrees per frame). Kept within [0, 360) so
// that a float step never stops changing it.
extern float spinAngle;
extern const float spinStep;  // 0.8

// The angle one step after `angle`: angle + spinStep in 32-bit float, less 360 once it
// reaches 360 (the subtraction is exact for values in [360, 720)).
float nextSpinAngle(float angle);

// spinAngle at the start of frame `frame` (0 = the first frame), by the same float steps as
// drawFrameContents.
float spinAngleAtFrame(uint64_t frame);

// One-time GL state: black clear colour, smooth shading, colour tracking of the front
// ambient and diffuse, depth test, light 0, lighting and colour material on, culling off.
void initGlState();

// Lights 0 and 1 and the front material, set anew each frame. The light positions are
// transformed by whatever modelview matrix is current when this runs.
void applyLighting();

// Draws every object of the model as lit immediate-mode triangles, textured when the
// object's hasTexture is set. Trusts the model to be safe to draw (see makeModelSafeToDraw).
void renderModel(const import3ds::Model& model);

// Reshape: viewport over the whole window, 45-degree perspective, modelview identity with
// GL_MODELVIEW selected. A height of 0 counts as 1.
void resizeView(int width, int height);

// The camera: eye (0, 1.5, 50) looking at (0, 0.5, 0), y up.
void placeCamera();

// One frame without the buffer swap: clear, lights under the modelview matrix the previous
// frame left, camera, modelA and modelB with their placements and spins. Needs
// GL_MODELVIEW selected. Advances spinAngle by two steps.
void drawFrameContents();

// Puts spinAngle and the modelview matrix where the viewer has them when frame `frame`
// starts, given a resizeView before frame 0 and none since: frame 0 starts from the
// identity that resizeView leaves, every later frame from the camera matrix the frame
// before it leaves. Needs GL_MODELVIEW selected.
void prepareFrame(uint64_t frame);
