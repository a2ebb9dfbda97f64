// SPDX-License-Identifier: MIT
// The region a picture of a model must show. No GL.
#pragma once

#include "import3ds/model.h"

struct ModelBounds {
    bool empty = true;             // no face names a vertex with finite coordinates
    double center[3] = {0, 0, 0};  // of the box around those vertices
    double radius = 0;             // largest distance from center to one of them
};

// Bounds of the vertices that faces use, skipping non-finite coordinates. Vertices no face
// names do not count: files keep stray points far away (1e35 and more), and framing them
// would shrink the model to a dot. Computed in double, so coordinates up to FLT_MAX neither
// overflow nor lose the model's extent. A single point gets radius 0.
ModelBounds usedVertexBounds(const import3ds::Model& model);
