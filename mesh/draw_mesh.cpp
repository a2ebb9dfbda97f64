#include "draw_mesh.h"

#include <cstddef>
#include <new>

namespace {

bool texturedObject(const Model& model, const MeshObject& object) {
    return object.hasTexture && object.texCoords != nullptr && object.materialIndex >= 0 &&
           object.materialIndex < model.materialCount && object.materialIndex < TEXTURE_SLOTS;
}

}  // namespace

bool buildDrawMesh(const Model& model, DrawMesh& mesh) {
    mesh = DrawMesh();
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    uint32_t batchTotal = 0;
    for (const MeshObject& object : model.objects) {
        vertexTotal += static_cast<uint64_t>(object.vertexCount > 0 ? object.vertexCount : 0);
        if (object.faceCount > 0) {
            indexTotal += 3 * static_cast<uint64_t>(object.faceCount);
            ++batchTotal;
        }
    }
    if (vertexTotal > UINT32_MAX || indexTotal > UINT32_MAX) {
        return false;
    }
    DrawMesh built;
    built.vertices.reset(new (std::nothrow) DrawVertex[vertexTotal]);
    built.indices.reset(new (std::nothrow) uint32_t[indexTotal]);
    built.batches.reset(new (std::nothrow) DrawBatch[batchTotal]);
    if ((vertexTotal > 0 && !built.vertices) || (indexTotal > 0 && !built.indices) ||
        (batchTotal > 0 && !built.batches)) {
        return false;
    }
    uint32_t base = 0;
    for (size_t i = 0; i < model.objects.size(); ++i) {
        const MeshObject& object = model.objects[i];
        const uint32_t count = object.vertexCount > 0 ? static_cast<uint32_t>(object.vertexCount) : 0;
        const bool textured = texturedObject(model, object);
        for (uint32_t v = 0; v < count; ++v) {
            DrawVertex& out = built.vertices[base + v];
            out.position = object.positions[v];
            out.normal = object.normals != nullptr ? object.normals[v] : Vec3{0, 0, 0};
            out.texCoord = object.texCoords != nullptr && v < static_cast<uint32_t>(object.texCoordCount)
                               ? object.texCoords[v]
                               : Vec2{0, 0};
        }
        if (object.faceCount > 0) {
            DrawBatch& batch = built.batches[built.batchCount++];
            batch.objectIndex = static_cast<int32_t>(i);
            batch.materialIndex = object.materialIndex < model.materialCount ? object.materialIndex : -1;
            batch.textured = textured;
            batch.firstIndex = built.indexCount;
            batch.indexCount = 3 * static_cast<uint32_t>(object.faceCount);
            for (int32_t f = 0; f < object.faceCount; ++f) {
                for (int32_t index : object.faces[f].vertex) {
                    built.indices[built.indexCount++] = base + static_cast<uint32_t>(index);
                }
            }
        }
        base += count;
    }
    built.vertexCount = base;
    mesh = std::move(built);
    return true;
}
