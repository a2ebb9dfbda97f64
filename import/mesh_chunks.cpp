// Named objects and their triangle meshes: positions, faces, material group, texture coordinates.
#include <new>

#include "import3ds/chunk_ids.h"
#include "import3ds/face_groups.h"
#include "chunk_walker.h"
#include "import3ds/model_importer.h"

void ModelImporter::readNamedObject(Model& model, ChunkHeader& chunk) {
    if (!appendObject(model)) return;
    // No object is appended while this one's chunks are walked, so the reference holds.
    MeshObject& object = model.objects.back();
    readName(chunk, object.name);
    parseMeshChunks(model, object, chunk);
}

void ModelImporter::parseMeshChunks(Model& model, MeshObject& object, ChunkHeader& parent) {
    walkChildren(parent, nullptr, false, [&](ChunkHeader& child) {
        switch (child.id) {
            case TRIANGLE_MESH: parseMeshChunks(model, object, child); break;
            case VERTEX_LIST: readPositions(object, child); break;
            case FACE_LIST:
                freeFaceGroups(object);  // groups and masks number the faces of their own list
                readTriangles(object, child);
                break;
            case FACE_MATERIAL: readMaterialGroup(model, object, child); break;
            case TEXCOORD_LIST: readTexCoords(object, child); break;
            case SMOOTH_GROUP: readSmoothingMasks(object, child); break;
            default: skipRest(child); break;
        }
    });
}

void ModelImporter::readPositions(MeshObject& object, ChunkHeader& chunk) {
    // u16 count, then per vertex x, y, z as little-endian floats (12 bytes).
    const uint32_t count = cutCount(chunk, readU16(chunk), 12);
    delete[] object.positions;  // a second list replaces the first
    release(2 * uint64_t{sizeof(Vec3)} * static_cast<uint32_t>(object.vertexCount));
    object.positions = newPositions(count);
    object.vertexCount = object.positions ? static_cast<int32_t>(count) : 0;
    if (object.positions) readBytes(chunk, object.positions, count * 12);
    skipRest(chunk);
    // Files are z-up; the model is y-up: (x, y, z) is held as (x, z, -y).
    for (uint32_t i = 0; i < static_cast<uint32_t>(object.vertexCount); ++i) {
        Vec3& p = object.positions[i];
        const float y = p.y;
        p.y = p.z;
        p.z = -y;
    }
}

void ModelImporter::readTriangles(MeshObject& object, ChunkHeader& chunk) {
    // u16 count, then per face three u16 corner indices and u16 flags (8 bytes). Chunks
    // nested after the records (material groups, smoothing groups) are left in the file
    // for the walker to meet as further children.
    const uint32_t declared = readU16(chunk);
    const uint32_t count = cutCount(chunk, declared, 8);
    delete[] object.faces;
    release(uint64_t{sizeof(Triangle)} * static_cast<uint32_t>(object.faceCount));
    object.faces = newRecords<Triangle>(count);
    object.faceCount = object.faces ? static_cast<int32_t>(count) : 0;
    const uint32_t faceCount = static_cast<uint32_t>(object.faceCount);

    // The records pass through the skip area in pieces; no buffer is sized by the chunk.
    auto* area = reinterpret_cast<uint8_t*>(skipArea_);
    const uint32_t perPiece = skipAreaBytes_ / 8;
    for (uint32_t done = 0; done < faceCount && !ended_;) {
        const uint32_t want = faceCount - done < perPiece ? faceCount - done : perPiece;
        const uint32_t whole = readBytes(chunk, area, want * 8) / 8;
        for (uint32_t i = 0; i < whole; ++i) {
            const uint8_t* r = area + 8 * i;
            for (int k = 0; k < 3; ++k)
                object.faces[done + i].vertex[k] = r[2 * k] | (r[2 * k + 1] << 8);
        }
        done += whole;
    }
    // A count larger than the chunk leaves no room for nested chunks: drop the tail.
    if (count < declared || !object.faces) skipRest(chunk);
}

void ModelImporter::readMaterialGroup(Model& model, MeshObject& object, ChunkHeader& chunk) {
    // NUL-terminated material name, then the group's face numbers. One material serves the
    // whole object; the numbers are kept only for face groups.
    char name[NAME_SIZE] = {};
    readName(chunk, name);
    // With no material at all the link stays as it was; otherwise it is the first material
    // of that name, or -1. A bitmap sets hasTexture; nothing here clears it.
    if (model.materials.empty()) {
        if (keepFaceGroups_) keepFaceGroup(object, name, -1, chunk);
        skipRest(chunk);
        return;
    }
    object.materialIndex = findMaterial(model, name);
    if (object.materialIndex >= 0 && model.materials[static_cast<size_t>(object.materialIndex)].bitmapFile[0] != '\0')
        object.hasTexture = true;
    if (keepFaceGroups_) keepFaceGroup(object, name, object.materialIndex, chunk);
    skipRest(chunk);
}

void ModelImporter::readTexCoords(MeshObject& object, ChunkHeader& chunk) {
    // u16 count, then per vertex u, v as little-endian floats (8 bytes), kept as stored.
    const uint32_t count = cutCount(chunk, readU16(chunk), 8);
    delete[] object.texCoords;
    release(uint64_t{sizeof(Vec2)} * static_cast<uint32_t>(object.texCoordCount));
    object.texCoords = newRecords<Vec2>(count);
    object.texCoordCount = object.texCoords ? static_cast<int32_t>(count) : 0;
    if (object.texCoords) readBytes(chunk, object.texCoords, count * 8);
    skipRest(chunk);
}
