// SPDX-License-Identifier: MIT
// The camera of a single-model picture: a fixed three-quarter view from the front right and
// above, at the distance where the sphere around the vertices that faces use just fits the
// picture (usedVertexBounds: stray points far away do not shrink the model to a dot). No GL.
#pragma once

#include "import3ds/model.h"

struct ModelFraming {
    bool hasGeometry = false;  // false: no face names a finite vertex, nothing to frame
    double center[3] = {0, 0, 0};  // of the box around those vertices, in model units (y up)
    double radius = 0;             // largest distance from center to one of them
    double eye[3] = {0, 0, 0};
    double fieldOfView = 0;        // vertical, degrees
    double nearPlane = 0;
    double farPlane = 0;
};

// Degrees: the camera's bearing from the model's front (+z) towards +x, and its height above
// the horizon.
const double FRAMING_AZIMUTH = 35.0;
const double FRAMING_ELEVATION = 25.0;
const double FRAMING_FIELD_OF_VIEW = 30.0;
// The camera stands this much farther than where the sphere would just fit, so that no
// model touches the picture's border: the sphere fills about 90 % of the narrower side.
const double FRAMING_MARGIN = 1.12;

// Frames the vertices faces use for a picture of the given aspect (width / height).
ModelFraming frameModel(const import3ds::Model& model, double aspect);
// The same for bounds the caller made (a scene over its frames).
struct ModelBounds;
ModelFraming frameBounds(const ModelBounds& bounds, double aspect);
