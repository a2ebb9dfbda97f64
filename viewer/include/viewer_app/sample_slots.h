// SPDX-License-Identifier: MIT
// The state of the viewer's sample mode: the two model slots and the spin.
#pragma once

#include "import3ds/model.h"

// The two model slots, empty until loadModel fills them. modelA is drawn first.
extern import3ds::Model modelA;
extern import3ds::Model modelB;

// Degrees. displayFrame passes it to drawFrameContents (render/sample_frame.h), which turns
// modelA by spinAngle and modelB by minus spinAngle after one step and leaves it two steps
// further (1.6 degrees per frame). Only displayFrame reads and changes it.
extern float spinAngle;
