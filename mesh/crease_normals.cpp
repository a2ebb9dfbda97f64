// SPDX-License-Identifier: MIT
#include "mesh3ds/crease_normals.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "normal_kernel/normal_kernel.h"

using namespace import3ds;
using normal_kernel::NormalSum;

namespace {

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The sums' normals to the bit, not their counts: sums that differ by degenerate faces
// only (a count and no normal) share a draw vertex.
bool sameBits(const NormalSum& a, const NormalSum& b) { return std::memcmp(&a.x, &b.x, 3 * sizeof(float)) == 0; }

}  // namespace

bool creaseAngleNormals(const MeshObject& object, float creaseDegrees, SmoothedCorners& out) {
    out = SmoothedCorners();
    const auto vertexCount = static_cast<size_t>(object.vertexCount > 0 ? object.vertexCount : 0);
    const auto faceCount = static_cast<size_t>(object.faceCount > 0 ? object.faceCount : 0);
    // Above 180 degrees every pair joins; at 0 or below only a face with itself.
    const double radians = creaseDegrees * 3.14159265358979323846 / 180.0;
    // A little below the cosine, so that faces exactly at the angle (a box's 90) join.
    const float limit = creaseDegrees >= 180.0f ? -2.0f
                        : creaseDegrees <= 0.0f ? 2.0f
                                                : static_cast<float>(std::cos(radians)) - 1e-6f;

    // Each face's area-weighted normal as the import sums it (clockwise side, a count of 1)
    // and its unit normal, turned round like every unit normal the kernel gives; the angle
    // test compares directions only, so the side does not matter to it.
    std::unique_ptr<NormalSum[]> area(new (std::nothrow) NormalSum[faceCount]);
    std::unique_ptr<Vec3[]> direction(new (std::nothrow) Vec3[faceCount]);
    std::unique_ptr<uint32_t[]> start(new (std::nothrow) uint32_t[vertexCount + 1]());
    std::unique_ptr<uint32_t[]> around(new (std::nothrow) uint32_t[3 * faceCount]);  // corner numbers
    std::unique_ptr<uint32_t[]> cornerVertex(new (std::nothrow) uint32_t[3 * faceCount]);
    std::unique_ptr<NormalSum[]> sums(new (std::nothrow) NormalSum[3 * faceCount]);  // per corner
    std::unique_ptr<int32_t[]> clusterOf(new (std::nothrow) int32_t[3 * faceCount]);
    // At most one draw vertex per vertex and one per corner beyond it. Only the vertices'
    // own slots start at zero (a vertex no face uses keeps it, so (0, 0, 0)); a split-off
    // slot is written when it is made, so the pages of the many never made stay untouched.
    std::unique_ptr<NormalSum[]> drawSums(new (std::nothrow) NormalSum[vertexCount + 3 * faceCount]);
    std::unique_ptr<int32_t[]> splitSource(new (std::nothrow) int32_t[3 * faceCount]);
    if ((faceCount > 0 && (!area || !direction || !around || !cornerVertex || !sums || !clusterOf || !splitSource)) ||
        !start || !drawSums)
        return false;
    for (size_t v = 0; v < vertexCount; ++v) drawSums[v] = {0, 0, 0, 0};

    for (size_t f = 0; f < faceCount; ++f) {
        const int32_t* v = object.faces[f].vertex;
        area[f] = normal_kernel::sumOf(
            normal_kernel::faceTerm(object.positions[v[0]], object.positions[v[1]], object.positions[v[2]]));
    }
    normal_kernel::unitNormals<normal_kernel::Undefined::Zero>(area.get(), direction.get(),
                                                               static_cast<uint32_t>(faceCount));
    // Corners grouped by vertex, ascending.
    for (size_t c = 0; c < 3 * faceCount; ++c) ++start[static_cast<size_t>(object.faces[c / 3].vertex[c % 3]) + 1];
    for (size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
    {
        std::unique_ptr<uint32_t[]> fill(new (std::nothrow) uint32_t[vertexCount + 1]);
        if (!fill) return false;
        std::memcpy(fill.get(), start.get(), sizeof(uint32_t) * (vertexCount + 1));
        for (size_t c = 0; c < 3 * faceCount; ++c)
            around[fill[static_cast<size_t>(object.faces[c / 3].vertex[c % 3])]++] = static_cast<uint32_t>(c);
    }

    // Each corner's sum. A face that names one vertex twice counts there once.
    Vec3 clusterDirection[CREASE_EXACT_FACES];
    NormalSum clusterSum[CREASE_EXACT_FACES];
    for (size_t v = 0; v < vertexCount; ++v) {
        const uint32_t first = start[v], last = start[v + 1];
        if (last - first <= static_cast<uint32_t>(3 * CREASE_EXACT_FACES)) {
            for (uint32_t i = first; i < last; ++i) {
                const size_t f = around[i] / 3;
                NormalSum sum{0, 0, 0, 0};
                for (uint32_t j = first; j < last; ++j) {
                    const size_t g = around[j] / 3;
                    if (j > first && around[j - 1] / 3 == g) continue;  // the same face again
                    const bool degenerate = direction[g].x == 0 && direction[g].y == 0 && direction[g].z == 0;
                    if (g == f || degenerate || dot(direction[f], direction[g]) >= limit)
                        normal_kernel::addSum(sum, area[g]);
                }
                sums[around[i]] = sum;
            }
            continue;
        }
        // Many faces: each joins the first running cluster within the angle of the
        // cluster's first face, or opens one while there are fewer than the bound; past the
        // bound a face keeps its own normal.
        int32_t clusters = 0;
        for (uint32_t i = first; i < last; ++i) {
            const size_t f = around[i] / 3;
            clusterOf[i] = -1;
            for (int32_t k = 0; k < clusters; ++k)
                if (dot(direction[f], clusterDirection[k]) >= limit) {
                    clusterOf[i] = k;
                    break;
                }
            if (clusterOf[i] < 0 && clusters < CREASE_EXACT_FACES) {
                clusterOf[i] = clusters;
                clusterDirection[clusters] = direction[f];
                clusterSum[clusters++] = {0, 0, 0, 0};
            }
            if (clusterOf[i] >= 0) normal_kernel::addSum(clusterSum[clusterOf[i]], area[f]);
        }
        for (uint32_t i = first; i < last; ++i)
            sums[around[i]] = clusterOf[i] >= 0 ? clusterSum[clusterOf[i]] : area[around[i] / 3];
    }

    // Draw vertices: the first corner of a vertex keeps its slot; a corner whose sum equals
    // one seen before at its vertex (up to the bound) shares that one's draw vertex.
    size_t splits = 0;
    uint32_t seenVertex[CREASE_EXACT_FACES];
    NormalSum seenSum[CREASE_EXACT_FACES];
    for (size_t v = 0; v < vertexCount; ++v) {
        int32_t seen = 0;
        for (uint32_t i = start[v]; i < start[v + 1]; ++i) {
            const NormalSum sum = sums[around[i]];
            uint32_t drawVertex = UINT32_MAX;
            for (int32_t k = 0; k < seen; ++k)
                if (sameBits(seenSum[k], sum)) {
                    drawVertex = seenVertex[k];
                    break;
                }
            if (drawVertex == UINT32_MAX) {
                if (i == start[v]) {
                    drawVertex = static_cast<uint32_t>(v);
                } else {
                    drawVertex = static_cast<uint32_t>(vertexCount + splits);
                    splitSource[splits++] = static_cast<int32_t>(v);
                }
                drawSums[drawVertex] = sum;
                if (seen < CREASE_EXACT_FACES) {
                    seenSum[seen] = sum;
                    seenVertex[seen++] = drawVertex;
                }
            }
            cornerVertex[around[i]] = drawVertex;
        }
    }
    if (vertexCount + splits > UINT32_MAX) return false;

    std::unique_ptr<Vec3[]> normals(new (std::nothrow) Vec3[vertexCount + splits]);
    if (!normals) return false;
    normal_kernel::unitNormals<normal_kernel::Undefined::Zero>(drawSums.get(), normals.get(),
                                                               static_cast<uint32_t>(vertexCount + splits));
    out.firstSplit = static_cast<uint32_t>(vertexCount);
    out.vertexCount = static_cast<uint32_t>(vertexCount + splits);
    out.normals = std::move(normals);
    if (splits > 0) {
        out.splitSource = std::move(splitSource);
        out.cornerVertex = std::move(cornerVertex);
    }
    return true;
}
