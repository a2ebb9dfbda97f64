// SPDX-License-Identifier: MIT
// Which of the file's axes points up in the viewer's file mode and the snapshot tool's
// model pictures. The import holds positions with the file's z up (model.h); a file made
// with y up (as many game exporters write) is turned here, positions and normals alike,
// before it is flattened and framed. No GL.
#pragma once

#include "import3ds/model.h"

enum class UpAxis {
    Z,  // the file's z is up: the model as the import holds it
    Y,  // the file's y is up
};

// The default of both programs; docs/decisions.md says why.
constexpr UpAxis DEFAULT_UP_AXIS = UpAxis::Z;

// "z" or "y" (either case); false for anything else.
bool parseUpAxis(const char* text, UpAxis& axis);
const char* upAxisName(UpAxis axis);

// Turns every object's positions and normals from the import's frame to the one in which
// `axis` is up; UpAxis::Z changes nothing. For UpAxis::Y a held point (x, y, z), which is
// the file's (x, -z, y), becomes the file's own (x, y, z) read with y up: (x, -z, y).
void turnModelUp(import3ds::Model& model, UpAxis axis);
