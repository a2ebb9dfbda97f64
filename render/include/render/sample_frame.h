// SPDX-License-Identifier: MIT
// The frame of the viewer's sample mode: the one-time GL state, the lights, the projection,
// the camera and one frame's contents, two models spinning opposite ways. The caller holds
// the models and the spin angle and passes them in: the viewer its two slots, the snapshot
// tool models of its own. No GLUT; every call needs a current GL context.
#pragma once

#include <cstdint>

#include "import3ds/model.h"

// Degrees added to the spin angle per model drawn: 0.8, so 1.6 per frame.
extern const float spinStep;

// The angle one step after `angle`: angle + spinStep in 32-bit float, less 360 once it
// reaches 360 (the subtraction is exact for values in [360, 720)). Kept within [0, 360) so
// that a float step never stops changing it.
float nextSpinAngle(float angle);

// The spin angle at the start of frame `frame` (0 = the first frame), by the same float
// steps as drawFrameContents.
float spinAngleAtFrame(uint64_t frame);

// One-time GL state: black clear colour, smooth shading, colour tracking of the front
// ambient and diffuse, depth test, light 0, lighting and colour material on, culling off.
void initGlState();

// Lights 0 and 1 and the front material, set anew each frame. The light positions are
// transformed by whatever modelview matrix is current when this runs.
void applyLighting();

// Reshape: viewport over the whole window, 45-degree perspective, modelview identity with
// GL_MODELVIEW selected. A height of 0 counts as 1.
void resizeView(int width, int height);

// The camera: eye (0, 1.5, 50) looking at (0, 0.5, 0), y up.
void placeCamera();

// One frame without the buffer swap: clear, lights under the modelview matrix the previous
// frame left, camera, `first` at (1.5, 6, 0) four times its size turned by spinAngle, then
// `second` at a tenth of its size turned by minus the angle one step later. Needs
// GL_MODELVIEW selected. Leaves spinAngle two steps further.
void drawFrameContents(const import3ds::Model& first, const import3ds::Model& second, float& spinAngle);

// Puts spinAngle and the modelview matrix where the viewer has them when frame `frame`
// starts, given a resizeView before frame 0 and none since: frame 0 starts from the
// identity that resizeView leaves, every later frame from the camera matrix the frame
// before it leaves. Needs GL_MODELVIEW selected.
void prepareFrame(uint64_t frame, float& spinAngle);
