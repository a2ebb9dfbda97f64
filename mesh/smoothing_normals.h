// Normals by smoothing groups: each face corner takes the normalised sum of the
// area-weighted normals of the faces around its vertex whose smoothing masks share a bit
// with its own face's mask; a face with mask 0 is flat. Corners of one vertex that end up
// with different normals become different draw vertices. No GL.
#pragma once

#include <cstdint>
#include <memory>

#include "import3ds/model.h"

// One object's corners split by smoothing groups. The arrays are made with new (std::nothrow).
struct SmoothedCorners {
    std::unique_ptr<int32_t[]> sourceVertex;   // per draw vertex: the object's vertex it stands for
    std::unique_ptr<Vec3[]> normals;           // per draw vertex
    std::unique_ptr<uint32_t[]> cornerVertex;  // per face corner (3 per face): its draw vertex
    uint32_t vertexCount = 0;                  // draw vertices; at most 3 per face
};

// Computes the corners of `object` (safe to draw) with `masks`, one per face. Vertices no
// face uses get no draw vertex. The normals face the same side as the import's vertex
// normals. Time linear in faces and vertices while a vertex's faces carry at most
// SMOOTHING_EXACT_MASKS distinct masks; past that, that vertex's corners sum the faces per
// shared bit (a face sharing two bits counts twice), so hostile masks cannot make it
// quadratic. False, with `out` empty, when an array cannot be allocated.
constexpr int SMOOTHING_EXACT_MASKS = 64;
bool smoothingGroupNormals(const MeshObject& object, const uint32_t* masks, SmoothedCorners& out);
