// SPDX-License-Identifier: MIT
#include "snapshot_textures/model_framing.h"

#include "mesh3ds/model_bounds.h"

#include <algorithm>
#include <cmath>

using namespace import3ds;

namespace {

const double PI = 3.14159265358979323846;

double radians(double degrees) { return degrees * PI / 180.0; }

}  // namespace

ModelFraming frameModel(const Model& model, double aspect) { return frameBounds(usedVertexBounds(model), aspect); }

ModelFraming frameBounds(const ModelBounds& bounds, double aspect) {
    ModelFraming f;
    if (bounds.empty) {
        return f;
    }
    f.hasGeometry = true;
    for (int a = 0; a < 3; ++a) {
        f.center[a] = bounds.center[a];
    }
    f.radius = bounds.radius;
    if (!(f.radius > 0)) {
        f.radius = 1.0;  // a single point
    }
    // The sphere fits when its tangent cone fits the narrower of the two fields of view.
    f.fieldOfView = FRAMING_FIELD_OF_VIEW;
    const double halfHeight = radians(FRAMING_FIELD_OF_VIEW / 2);
    const double halfWidth = std::atan(std::tan(halfHeight) * (aspect > 0 ? aspect : 1.0));
    const double distance = FRAMING_MARGIN * f.radius / std::sin(std::min(halfHeight, halfWidth));
    const double az = radians(FRAMING_AZIMUTH);
    const double el = radians(FRAMING_ELEVATION);
    const double direction[3] = {std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)};
    for (int a = 0; a < 3; ++a) {
        f.eye[a] = f.center[a] + distance * direction[a];
    }
    // A little room around the sphere keeps its front and back off the clip planes.
    f.nearPlane = std::max(distance - f.radius * 1.05, distance * 1e-3);
    f.farPlane = distance + f.radius * 1.05;
    return f;
}
