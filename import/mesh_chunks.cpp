// SPDX-License-Identifier: MIT
// Named objects and their triangle meshes: positions, faces, material group, texture coordinates.
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "import3ds/chunk_ids.h"
#include "import3ds/face_groups.h"
#include "chunk_walker.h"
#include "fresh_array.h"
#include "import3ds/model_importer.h"

namespace {

// Face records (three u16 corners and u16 flags, 8 bytes) widened to Triangles. Two records
// a step: each record's four u16 become four int32 stored as one 16 bytes at its Triangle,
// whose fourth lane (the flags) the next face's store overwrites. The last face is stored
// in 12 bytes, so nothing is written past `faces + count`.
void widenFaces(const uint8_t* records, uint32_t count, Triangle* faces) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 < count; i += 2) {
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records + 8 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(faces[i].vertex), _mm_unpacklo_epi16(two, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(faces[i + 1].vertex), _mm_unpackhi_epi16(two, zero));
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* r = records + 8 * i;
        for (int k = 0; k < 3; ++k) faces[i].vertex[k] = r[2 * k] | (r[2 * k + 1] << 8);
    }
}

}  // namespace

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
            default:
                if (!keepKeyframer_ || !readSceneObjectChunk(model, child)) skipRest(child);
                break;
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
    // What a file that ends early leaves unread is zero.
    if (object.positions) zeroTail(object.positions, readBytes(chunk, object.positions, count * 12), count * 12);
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
    uint32_t done = 0;
    while (done < faceCount && !ended_) {
        const uint32_t want = faceCount - done < perPiece ? faceCount - done : perPiece;
        const uint32_t whole = readBytes(chunk, area, want * 8) / 8;
        widenFaces(area, whole, object.faces + done);
        done += whole;
    }
    // A file that ends early leaves the faces it did not give at (0, 0, 0).
    if (object.faces) zeroTail(object.faces, sizeof(Triangle) * done, sizeof(Triangle) * faceCount);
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
    if (object.texCoords) zeroTail(object.texCoords, readBytes(chunk, object.texCoords, count * 8), count * 8);
    skipRest(chunk);
}
