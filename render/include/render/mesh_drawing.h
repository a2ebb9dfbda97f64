// SPDX-License-Identifier: MIT
// Draws a flattened model (DrawMesh) from buffers: the arrays go to GL once, and each batch
// is one glDrawElements call. Vertex buffer objects where the context has them (GL 1.5),
// client-side arrays (GL 1.1) otherwise. Needs a current GL context; no GLUT.
#pragma once

#include <cstdint>

#include "mesh3ds/draw_mesh.h"
#include "import3ds/model.h"

enum class MeshStorage {
    Automatic,     // buffer objects when the context has them
    ClientArrays,  // the GL 1.1 path, whatever the context has
};

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh() { release(); }
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Takes the mesh's arrays: into buffer objects (the arrays are then released) or, without
    // them, kept here for client-side arrays. Replaces what was uploaded before.
    void upload(DrawMesh&& mesh, MeshStorage storage = MeshStorage::Automatic);

    // Every batch: untextured batches in their material's colour (white without a material),
    // textured ones in white with model.textureIds[materialIndex] bound when `textures` is
    // set and that slot holds a texture (else in the material's colour). Lighting, polygon mode and matrices are the caller's.
    void draw(const import3ds::Model& model, bool textures) const;
    // The same for batches first .. first + count - 1 only (DrawBatch order: each object's
    // batches together, objects in order), to draw one object where an instance puts it.
    void drawBatches(const import3ds::Model& model, bool textures, uint32_t first, uint32_t count) const;

    // Deletes the buffer objects and the kept arrays.
    void release();

    bool usesBufferObjects() const { return vertexBuffer_ != 0; }
    uint32_t triangleCount() const { return mesh_.indexCount / 3; }

    // For callers that set each batch's state themselves (material_drawing.h): the arrays
    // bound once, then any batches in any order, then unbound. drawBatch issues only the
    // batch's glDrawElements.
    bool drawable() const { return mesh_.batchCount > 0 && (vertexBuffer_ != 0 || mesh_.vertices != nullptr); }
    uint32_t batchCount() const { return mesh_.batchCount; }
    const DrawBatch& batch(uint32_t index) const { return mesh_.batches[index]; }
    void bindArrays() const;
    void drawBatch(uint32_t index) const;
    void unbindArrays() const;

private:

    DrawMesh mesh_;  // batches always; vertices and indices only without buffer objects
    uint32_t vertexBuffer_ = 0;
    uint32_t indexBuffer_ = 0;
};

// True when the current context has buffer objects (GL 1.5 or later).
bool contextHasBufferObjects();
