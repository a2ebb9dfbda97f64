#include "model_framing.h"

#include <algorithm>
#include <cmath>

namespace {

const double PI = 3.14159265358979323846;

double radians(double degrees) { return degrees * PI / 180.0; }

}  // namespace

ModelFraming frameModel(const Model& model, double aspect) {
    ModelFraming f;
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
    for (const MeshObject& object : model.objects) {
        for (int32_t i = 0; i < object.vertexCount && object.positions != nullptr; ++i) {
            const Vec3& p = object.positions[i];
            const double v[3] = {p.x, p.y, p.z};
            // A file can hold non-finite coordinates; they cannot be framed.
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                continue;
            }
            for (int a = 0; a < 3; ++a) {
                low[a] = f.hasGeometry ? std::min(low[a], v[a]) : v[a];
                high[a] = f.hasGeometry ? std::max(high[a], v[a]) : v[a];
            }
            f.hasGeometry = true;
        }
    }
    if (!f.hasGeometry) {
        return f;
    }
    double squared = 0;
    for (int a = 0; a < 3; ++a) {
        f.center[a] = (low[a] + high[a]) / 2;
        squared += (high[a] - low[a]) * (high[a] - low[a]);
    }
    f.radius = std::sqrt(squared) / 2;
    if (!(f.radius > 0)) {
        f.radius = 1.0;  // a single point
    }
    // The sphere fits when its tangent cone fits the narrower of the two fields of view.
    f.fieldOfView = FRAMING_FIELD_OF_VIEW;
    const double halfHeight = radians(FRAMING_FIELD_OF_VIEW / 2);
    const double halfWidth = std::atan(std::tan(halfHeight) * (aspect > 0 ? aspect : 1.0));
    const double distance = f.radius / std::sin(std::min(halfHeight, halfWidth));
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
