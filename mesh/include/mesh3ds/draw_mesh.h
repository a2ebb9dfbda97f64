// SPDX-License-Identifier: MIT
// A model flattened for drawing from buffers: one vertex array, one index array and a list
// of batches, each a run of triangles in one material, so that a frame issues one draw per
// batch instead of one call per corner. No GL.
#pragma once

#include <cstdint>
#include <memory>

#include "import3ds/model.h"

struct DrawVertex {
    import3ds::Vec3 position;
    import3ds::Vec3 normal;
    import3ds::Vec2 texCoord;  // (0, 0) for objects without texture coordinates
};

struct DrawBatch {
    int32_t objectIndex;    // into Model::objects
    int32_t materialIndex;  // into Model::materials, -1 for none
    bool textured;          // the material has a texture slot and the object coordinates
    uint32_t firstIndex;    // into DrawMesh::indices
    uint32_t indexCount;    // three per triangle
};

// The arrays are made with new (std::nothrow); counts give their entries.
struct DrawMesh {
    std::unique_ptr<DrawVertex[]> vertices;
    std::unique_ptr<uint32_t[]> indices;
    std::unique_ptr<DrawBatch[]> batches;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t batchCount = 0;
};

// Flattens a model that is safe to draw (isModelSafeToDraw): every object's vertices with
// their normals and texture coordinates, its faces as indices offset by the vertices before
// it, and one batch per object with faces, in the object's material. Indices are below
// vertexCount.
//
// An object with face groups (MeshObject::faceGroups) gets one batch for the faces in no
// group, in the object's material, then one per material group with faces, in the group's
// material and textured when that material has a bitmap and a texture slot; a face listed
// by several groups is drawn once, in the last of them. With smoothing masks its vertices
// are the corners of smoothingGroupNormals, one per distinct normal around each vertex.
// Without face groups the output is exactly the above.
//
// False, with `mesh` empty, when an array cannot be allocated or the model holds more than
// 2^32 - 1 vertices or indices.
bool buildDrawMesh(const import3ds::Model& model, DrawMesh& mesh);

struct DrawMeshOptions {
    // At 0 or more, objects with faces and no smoothing masks get the corners of
    // creaseAngleNormals (crease_normals.h) with this angle in degrees; below 0 they keep
    // the import's vertex normals. Objects with masks keep their smoothing groups.
    float creaseDegrees = -1.0f;
};

// The same with options; the default options give exactly buildDrawMesh(model, mesh).
bool buildDrawMesh(const import3ds::Model& model, DrawMesh& mesh, const DrawMeshOptions& options);
