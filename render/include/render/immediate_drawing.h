// SPDX-License-Identifier: MIT
// A model drawn corner by corner in immediate mode, as the viewer's sample mode draws it
// and as pictures fall back to when the flattened copy for buffers cannot be made.
#pragma once

#include "import3ds/model.h"

// Draws every object of the model as lit immediate-mode triangles, textured when the
// object's hasTexture is set. Trusts the model to be safe to draw (see makeModelSafeToDraw).
void renderModel(const import3ds::Model& model);
