// The camera of a single-model picture: a fixed three-quarter view from the front right and
// above, at the distance where the model's bounding sphere just fits the picture. No GL.
#pragma once

#include "import3ds/model.h"

struct ModelFraming {
    bool hasGeometry = false;  // false: no object has a vertex, nothing to frame
    double center[3] = {0, 0, 0};  // of the bounding box, in model units (y up)
    double radius = 0;             // half the box's diagonal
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

// Frames every vertex of the model for a picture of the given aspect (width / height).
ModelFraming frameModel(const Model& model, double aspect);
