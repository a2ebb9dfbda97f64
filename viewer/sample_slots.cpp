// SPDX-License-Identifier: MIT
// The sample mode's slots and spin.
#include "viewer_app/sample_slots.h"

using namespace import3ds;

// modelA is constructed before modelB, so it is destroyed after it at exit.
Model modelA;
Model modelB;

float spinAngle = 0.0f;
