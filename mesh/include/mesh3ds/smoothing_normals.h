// SPDX-License-Identifier: MIT
// Normals by smoothing groups: each face corner takes the normalised sum of the
// area-weighted normals of the faces around its vertex whose smoothing masks share a bit
// with its own face's mask; a face with mask 0 is flat. Corners of one vertex that end up
// with different normals become different draw vertices. No GL.
#pragma once

#include <cstdint>
#include <memory>

#include "import3ds/model.h"

// One object's corners split by smoothing groups. Draw vertex v below firstSplit stands for
// the object's vertex v (a vertex no face uses keeps its slot, with normal (0, 0, 0));
// the split-off ones after it for splitSource[d - firstSplit]. The arrays are made with
// new (std::nothrow).
struct SmoothedCorners {
    std::unique_ptr<import3ds::Vec3[]> normals;           // per draw vertex
    std::unique_ptr<int32_t[]> splitSource;    // per draw vertex from firstSplit on
    std::unique_ptr<uint32_t[]> cornerVertex;  // per face corner (3 per face); null when no vertex is split
    uint32_t firstSplit = 0;                   // the object's vertexCount
    uint32_t vertexCount = 0;                  // draw vertices

    int32_t sourceOf(uint32_t drawVertex) const {
        return drawVertex < firstSplit ? static_cast<int32_t>(drawVertex) : splitSource[drawVertex - firstSplit];
    }
    // The draw vertex of corner k of face f.
    uint32_t cornerOf(const import3ds::MeshObject& object, size_t f, size_t k) const {
        return cornerVertex ? cornerVertex[3 * f + k] : static_cast<uint32_t>(object.faces[f].vertex[k]);
    }
};

// Computes the corners of `object` (safe to draw) with `masks`, one per face. The normals
// face the same side as the import's vertex normals. Time linear in faces and vertices
// while a vertex's faces carry at most SMOOTHING_EXACT_MASKS distinct masks; past that,
// that vertex's corners sum the faces per shared bit (a face sharing two bits counts
// twice), so hostile masks cannot make it quadratic. False, with `out` empty, when an
// array cannot be allocated.
constexpr int SMOOTHING_EXACT_MASKS = 64;
bool smoothingGroupNormals(const import3ds::MeshObject& object, const uint32_t* masks, SmoothedCorners& out);
