// SPDX-License-Identifier: MIT
// The importer's state and its chunk walkers, behind ModelImporter and the load calls.
// Internal to the library: the public classes hold a pointer to it, so its fields can
// change without changing any layout a caller was compiled against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "import3ds/model.h"
#include "import3ds/model_importer.h"

namespace import3ds {

class MaterialIndex;
struct MapDetails;
struct MaterialDetails;
struct Track;
struct Keyframer;

class ImporterCore {
public:
    ImporterCore();
    ~ImporterCore();
    ImporterCore(const ImporterCore&) = delete;
    ImporterCore& operator=(const ImporterCore&) = delete;

    // The three sources of bytes; `name` is what the log lines call the source. Each
    // walks the source into `model`, as ModelImporter::importFile does with the file it
    // opens, and ends with the source closed (a caller's stream is left open).
    bool importFile(Model& model, const char* fileName);
    bool importStream(Model& model, FILE* stream, const char* name);
    bool importBytes(Model& model, const void* data, size_t size, const char* name);
    void buildVertexNormals(Model& model);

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
    // Up to `count` bytes from the source, whichever it is; fewer only at its end or on a
    // read error (whose error number is kept).
    size_t sourceRead(void* dest, size_t count);
    int sourceGetc();
    void reset();
    const char* openProblem() const;
    bool run(Model& model, const char* name);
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

    // The source: an open file (closed at the end when the import opened it), or bytes in
    // memory when file is null.
    FILE* file = nullptr;
    bool ownsFile_ = false;
    const uint8_t* bytes_ = nullptr;
    size_t byteCount_ = 0;
    size_t bytePosition_ = 0;

    ChunkHeader* current;   // record of the chunk being read; each walker call installs its own
    ChunkHeader* scratch;   // a sub-chunk read at once: the editor block's first child, a colour
    ChunkHeader rootRecord_;
    ChunkHeader scratchRecord_;

    FILE* log_;
    bool ended_ = false;
    bool halted_ = false;          // an allocation failed or would pass the limit
    bool limitReached_ = false;    // the limit, not the system, halted it
    ImportStatus status_ = ImportStatus::CannotOpen;
    int openError_ = 0;            // errno of the failed open (EINVAL without a name), else 0
    const char* notRegularKind_ = nullptr;  // what the name is when it is no regular file
    int readError_ = 0;            // errno of a read that failed, else 0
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

}  // namespace import3ds
