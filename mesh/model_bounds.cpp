// SPDX-License-Identifier: MIT
#include "mesh3ds/model_bounds.h"

#include <algorithm>
#include <cmath>

using namespace import3ds;

namespace {

// Finds the centre and radius that frame a model, in two passes over the vertices its faces use.
// Both passes go through forUsedVertices, so they see the same points. The first grows a box; the
// second measures from the box's centre, which is known only once the first has ended.
bool finitePoint(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Calls visit(p) for every finite position that a face names, once per corner.
template <typename Visit>
void forUsedVertices(const Model& model, Visit&& visit) {
    for (const MeshObject& object : model.objects) {
        if (object.positions == nullptr || object.faces == nullptr) {
            continue;
        }
        for (int32_t f = 0; f < object.faceCount; ++f) {
            for (int32_t index : object.faces[f].vertex) {
                // The range test must come first, since finitePoint already reads the position.
                if (index >= 0 && index < object.vertexCount && finitePoint(object.positions[index])) {
                    visit(object.positions[index]);
                }
            }
        }
    }
}

}  // namespace

ModelBounds usedVertexBounds(const Model& model) {
    ModelBounds bounds;
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
    forUsedVertices(model, [&](const Vec3& p) {
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            // The first point seeds the box; starting from the zeros would stretch it to the
            // origin, making a lone point at 5 span 0..5.
            low[a] = bounds.empty ? v[a] : std::min(low[a], v[a]);
            high[a] = bounds.empty ? v[a] : std::max(high[a], v[a]);
        }
        bounds.empty = false;
    });
    if (bounds.empty) {
        return bounds;
    }
    for (int a = 0; a < 3; ++a) {
        bounds.center[a] = (low[a] + high[a]) / 2;
    }
    double squared = 0;
    forUsedVertices(model, [&](const Vec3& p) {
        const double d[3] = {p.x - bounds.center[0], p.y - bounds.center[1], p.z - bounds.center[2]};
        squared = std::max(squared, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    });
    // Squared distances rank the same as distances, so one root at the end is enough.
    bounds.radius = std::sqrt(squared);
    return bounds;
}
