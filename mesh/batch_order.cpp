// SPDX-License-Identifier: MIT
#include "mesh3ds/batch_order.h"

#include <algorithm>
#include <utility>

using namespace import3ds;

// Averages the corner positions of each batch, then orders batch numbers by the depth of those
// averages under a given matrix. The centres depend on the mesh alone, so one result can serve
// many matrices, and the sort rewrites the caller's list in place.
std::vector<Vec3> batchCentres(const DrawMesh& mesh) {
    std::vector<Vec3> centres(mesh.batchCount, Vec3{0, 0, 0});
    if (!mesh.vertices || !mesh.indices) return centres;
    for (uint32_t b = 0; b < mesh.batchCount; ++b) {
        const DrawBatch& batch = mesh.batches[b];
        double sum[3] = {0, 0, 0};
        for (uint32_t i = 0; i < batch.indexCount; ++i) {
            // A vertex counts once per index that names it, so corners shared by several faces
            // weigh more.
            const Vec3& p = mesh.vertices[mesh.indices[batch.firstIndex + i]].position;
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
        }
        if (batch.indexCount > 0) {
            const double n = batch.indexCount;
            centres[b] = {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
        }
    }
    return centres;
}

void sortBackToFront(const std::vector<Vec3>& centres, const double (&m)[16], std::vector<uint32_t>& batches) {
    // Eye-space z of each centre: the more negative, the farther.
    std::vector<std::pair<double, uint32_t>> keyed;
    keyed.reserve(batches.size());
    for (uint32_t b : batches) {
        const Vec3 c = b < centres.size() ? centres[b] : Vec3{0, 0, 0};
        // Third row of a column-major matrix; keys of -10 and -2 put the -10 batch first.
        keyed.push_back({m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14], b});
    }
    // Stable, so batches of equal depth keep their incoming order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b) {
                         return a.first < b.first;
                     });
    for (size_t i = 0; i < keyed.size(); ++i) batches[i] = keyed[i].second;
}
