// SPDX-License-Identifier: MIT
// Reads one 3DS file into a Model, front to back, never seeking.
//
// The public face of the importer: importFile, how it ended (status, endedEarly), what it
// corrected (safetyReport) and where its messages go (setLog). The chunk walkers behind it
// are private; their record, the material index and the skip area are defined inside the
// library (import/), so this header needs nothing beyond the model.
#pragma once

#include "import3ds/export.h"

#include <cstdint>
#include <cstdio>

#include "import3ds/model.h"

struct Track;

// 32-bit words in the skip area through which skipped payloads are read (200000 bytes).
constexpr int SKIP_BUFFER_WORDS = 50000;

// Walker calls nest at most this deep; a chunk below that is skipped whole. Real files nest
// six levels; the limit keeps stack use small whatever a file claims.
constexpr int MAX_CHUNK_DEPTH = 32;

// How the last importFile call ended.
enum class ImportStatus {
    Complete,    // the PRIMARY chunk was walked to its end
    CannotOpen,  // the file could not be opened (or no name was given); the model is unchanged
    NotA3ds,     // the file does not begin with a PRIMARY chunk; the model is unchanged
    EndedEarly,  // the file ended inside a chunk; the model holds what was read before
    MemoryLimit, // an allocation would pass setMemoryLimit's limit, or the system refused
                 // one; the model holds what was read before
};

// What makeModelSafeToDraw changed in the objects of one import.
struct SafetyReport {
    int64_t droppedFaces = 0;          // faces naming a vertex at or above vertexCount
    int32_t clearedTextureFlags = 0;   // hasTexture cleared: material missing or beyond the texture slots
    int32_t paddedTexCoordLists = 0;   // texture coordinate lists shorter than the vertex list, padded with (0, 0)
    int32_t cutCounts = 0;             // counts larger than their chunk holds, cut to the whole records present
};

class MaterialIndex;
struct MapDetails;
struct MaterialDetails;

class ModelImporter {
public:
    IMPORT3DS_API ModelImporter();
    IMPORT3DS_API ~ModelImporter();
    ModelImporter(const ModelImporter&) = delete;
    ModelImporter& operator=(const ModelImporter&) = delete;

    // Appends the file's materials and objects to `model`, gives every object its normals
    // and closes the file. True when the PRIMARY chunk was walked to its end; false when the
    // file cannot be opened, does not begin with PRIMARY, or ends inside a chunk (what was
    // read before the end stays in the model), or when memory ran out or would pass the
    // limit (the same). status() tells which. One importer serves one call.
    IMPORT3DS_API bool importFile(Model& model, const char* fileName);

    // How the last importFile call ended; CannotOpen before the first call.
    ImportStatus status() const { return status_; }

    // Where the import's messages go: standard output by default, nowhere when null.
    void setLog(FILE* log) { log_ = log; }

    // Corrections made to the last imported model so that it is safe to draw.
    const SafetyReport& safetyReport() const { return report_; }

    // Keep each object's material groups and smoothing masks in MeshObject::faceGroups
    // (import3ds/face_groups.h). Off by default; nothing else the import gives changes.
    void setKeepFaceGroups(bool keep) { keepFaceGroups_ = keep; }

    // Keep every material's further chunks in Model::materialDetails
    // (import3ds/material_details.h). Off by default; nothing else the import gives changes.
    void setKeepMaterialDetails(bool keep) { keepMaterialDetails_ = keep; }
    // Keep the keyframer block, each object's mesh matrix and the editor's cameras and lights
    // in Model::keyframer (import3ds/keyframer.h). Off by default; nothing else the import
    // gives changes, its log included.
    void setKeepKeyframer(bool keep) { keepKeyframer_ = keep; }

    // True once a read came up short, the 6-byte header of the first chunk included: a file
    // of fewer than 6 bytes is NotA3ds or EndedEarly, and endedEarly() in both cases.
    bool endedEarly() const { return ended_; }

    // Caps the bytes this import may allocate for the model (its arrays and the blocks of its
    // object and material lists, a list's old and new block both counted while it grows);
    // 0, the default, sets no cap. The allocation that would pass it ends the import.
    void setMemoryLimit(uint64_t bytes) { memoryLimit_ = bytes; }

    // Gives every object of `model` its normals, as importFile does after the walk, and
    // prints the same lines. For models built in memory (benchmarks, tests).
    IMPORT3DS_API void buildVertexNormals(Model& model);

private:
    // Tests of single chunk levels reach the readers through this one door (tests/import).
    friend struct ModelImporterTestAccess;

    // One chunk as the walkers track it.
    struct ChunkHeader {
        uint16_t id = 0;
        uint32_t length = 0;    // whole chunk, the 6 header bytes included
        uint32_t consumed = 0;  // bytes of the chunk read so far, header included
    };

    // Three walkers serve the levels of the chunk tree: parseSceneChunks (PRIMARY and the
    // editor block), parseMeshChunks (named object and triangle mesh) and
    // parseMaterialChunks (material block and texture map). Every read adds the bytes it
    // delivered to the `consumed` of the chunk it reads from, so each level's tally stays
    // equal to the bytes taken from the file since that chunk's header began.
    void readHeader(ChunkHeader& chunk);
    int32_t readName(ChunkHeader& chunk, char (&dest)[NAME_SIZE]);
    void parseSceneChunks(Model& model, ChunkHeader& parent);
    void parseMeshChunks(Model& model, MeshObject& object, ChunkHeader& parent);
    void parseMaterialChunks(Model& model, ChunkHeader& parent);
    void readPositions(MeshObject& object, ChunkHeader& chunk);
    void readTriangles(MeshObject& object, ChunkHeader& chunk);
    void readMaterialGroup(Model& model, MeshObject& object, ChunkHeader& chunk);
    void readTexCoords(MeshObject& object, ChunkHeader& chunk);
    void readDiffuse(Material& material, ChunkHeader& chunk);
    void closeFile();

    // Reader verbs. Each adds what it actually got to chunk.consumed; a short read sets ended_.
    uint32_t readBytes(ChunkHeader& chunk, void* dest, uint32_t count);
    void skipBytes(ChunkHeader& chunk, uint32_t count);
    void skipRest(ChunkHeader& chunk) { skipBytes(chunk, bytesLeft(chunk)); }
    // Reads min(bytes left, size) bytes into dest and skips the rest of the chunk.
    uint32_t readFixed(ChunkHeader& chunk, void* dest, uint32_t size);
    uint32_t readU16(ChunkHeader& chunk);
    // Bytes of the chunk not yet read; 0 when the length is below what was already taken.
    static uint32_t bytesLeft(const ChunkHeader& chunk) {
        return chunk.consumed < chunk.length ? chunk.length - chunk.consumed : 0;
    }
    static void addConsumed(ChunkHeader& chunk, uint32_t count);

    template <typename Handler>
    void walkChildren(ChunkHeader& parent, const ChunkHeader* firstChild, bool printProgress, Handler&& handle);
    void walkScene(Model& model, ChunkHeader& parent, const ChunkHeader* firstChild);
    void readEditorBlock(Model& model, ChunkHeader& chunk);
    void readNamedObject(Model& model, ChunkHeader& chunk);
    void readMaterialBlock(Model& model, ChunkHeader& chunk);
    void readString(ChunkHeader& chunk, char (&field)[NAME_SIZE]);
    // `count` cut to the whole records of `size` bytes that the chunk still holds.
    uint32_t cutCount(const ChunkHeader& chunk, uint32_t count, uint32_t size);
    // The index of the first material of the model named `name`, or -1.
    int32_t findMaterial(const Model& model, const char* name);
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Face groups (face_groups.cpp): the rest of a FACE_MATERIAL after its name, and a
    // SMOOTH_GROUP chunk; both consume the chunk whole.
    void keepFaceGroup(MeshObject& object, const char (&name)[NAME_SIZE], int32_t materialIndex, ChunkHeader& chunk);
    void readSmoothingMasks(MeshObject& object, ChunkHeader& chunk);
    bool keepFaceGroups_ = false;
    // Material details (material_details.cpp). appendMaterialDetails gives the list a record
    // for every material of the model; false only when the limit halted the import (a
    // refused block drops the list and the import goes on). The readers consume their chunk
    // whole and never read past it, so the walk stays the default import's.
    bool appendMaterialDetails(Model& model);
    MaterialDetails* lastMaterialDetails(Model& model);
    void readDiffuseDetail(Material& material, MaterialDetails& details, ChunkHeader& chunk);
    bool readMaterialDetail(MaterialDetails& details, ChunkHeader& chunk);
    bool readMapDetail(MapDetails& map, ChunkHeader& chunk);
    template <typename Handler>
    void walkBounded(ChunkHeader& parent, Handler&& handle);
    bool keepMaterialDetails_ = false;
    MapDetails* detailMap_ = nullptr;  // the map whose chunks the material walker is in
    // The scene kept on request (keyframer_chunks.cpp). readSceneObjectChunk handles a mesh
    // matrix, camera or light met among an object's chunks and says whether it did.
    bool readSceneObjectChunk(Model& model, ChunkHeader& chunk);
    void readKeyframerBlock(Model& model, ChunkHeader& chunk);
    void readKeyframerNode(Model& model, uint16_t kind, ChunkHeader& chunk);
    void readTrack(Track& track, uint32_t valueFloats, ChunkHeader& chunk);
    void readMeshMatrix(Model& model, ChunkHeader& chunk);
    void readCamera(Model& model, ChunkHeader& chunk);
    void readLight(Model& model, ChunkHeader& chunk);
    uint32_t readFloats(ChunkHeader& chunk, float* dest, uint32_t count);
    Keyframer* keyframerOf(Model& model);
    // walkChildren for the scene's chunks, with every child held within its parent: what
    // they read is exactly the bytes that skipping them would read, so keeping the scene
    // never changes how the rest of the file is walked.
    template <typename Handler>
    void walkWithin(ChunkHeader& parent, Handler&& handle);
    template <typename Record>
    Record* appendSceneRecord(Record*& list, int32_t& count, int32_t& capacity);
    bool keepKeyframer_ = false;

    // The memory account of one import (memory_account.cpp). admit counts `bytes` more for the
    // model, or halts the import and says false when they would pass the limit; refused
    // halts it when the system gave no memory. Either way no further chunk is read.
    bool admit(uint64_t bytes);
    void release(uint64_t bytes);
    void refused();
    // `count` records, admitted, not zeroed (the reader writes them all or zeroes what a short
    // read left); null when not admitted or refused.
    template <typename Record>
    Record* newRecords(uint32_t count);
    // newRecords<Vec3>, with the normals that buildVertexNormals will make counted as well.
    Vec3* newPositions(uint32_t count);
    template <typename Record>
    bool makeRoom(std::vector<Record>& list, uint64_t& listBytes);
    bool appendObject(Model& model);
    bool appendMaterial(Model& model);
    void padShortTexCoordLists(Model& model);

    FILE* file = nullptr;
    ChunkHeader* current;   // record of the chunk being read; each walker call installs its own
    ChunkHeader* scratch;   // a sub-chunk read at once: the editor block's first child, a colour
    ChunkHeader rootRecord_;
    ChunkHeader scratchRecord_;

    FILE* log_;
    bool ended_ = false;
    bool halted_ = false;          // an allocation failed or would pass the limit
    bool limitReached_ = false;    // the limit, not the system, halted it
    ImportStatus status_ = ImportStatus::CannotOpen;
    uint64_t memoryLimit_ = 0;
    uint64_t held_ = 0;            // bytes admitted and not released
    uint64_t objectListBytes_ = 0;    // the object list's block, when this import made it
    uint64_t materialListBytes_ = 0;  // the same for the material list
    int depth_ = 0;
    SafetyReport report_;
    // Null when it could not be allocated; material lookups then search the list.
    MaterialIndex* materialIndex_;
    // One skip area serves every walker call; nested calls never need it at the same time.
    // It is allocated once per importer. Should that fail, the small area below serves
    // instead: the import reads the same bytes in more, shorter pieces.
    uint32_t* skipArea_;
    uint32_t skipAreaBytes_;
    uint32_t fallbackSkipArea_[64];
};

// Makes an imported model safe to draw: drops faces that name a vertex at or above
// vertexCount, clears hasTexture unless materialIndex is a material with a texture slot
// (0..TEXTURE_SLOTS-1 and below materialCount), and pads a texture coordinate list that
// is shorter than the vertex list with (0, 0). A valid model is left unchanged.
IMPORT3DS_API void makeModelSafeToDraw(Model& model, SafetyReport& report);

// True when the model keeps the rules above; tests and fuzzers assert it on every import.
IMPORT3DS_API bool isModelSafeToDraw(const Model& model);
