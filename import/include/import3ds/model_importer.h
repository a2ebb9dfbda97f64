// Reads one 3DS file into a Model, front to back, never seeking.
//
// Three walkers serve the levels of the chunk tree: parseSceneChunks (PRIMARY and the
// editor block), parseMeshChunks (named object and triangle mesh) and parseMaterialChunks
// (material block and texture map). Every read adds the bytes it delivered to the
// `consumed` of the chunk it reads from, so each level's tally stays equal to the bytes
// taken from the file since that chunk's header began.
#pragma once

#include <cstdint>
#include <cstdio>

#include "material_index.h"
#include "import3ds/model.h"

// 32-bit words in the skip area through which skipped payloads are read (200000 bytes).
constexpr int SKIP_BUFFER_WORDS = 50000;

// Walker calls nest at most this deep; a chunk below that is skipped whole. Real files nest
// six levels; the limit keeps stack use small whatever a file claims.
constexpr int MAX_CHUNK_DEPTH = 32;

struct ChunkHeader {
    uint16_t id = 0;
    uint32_t length = 0;    // whole chunk, the 6 header bytes included
    uint32_t consumed = 0;  // bytes of the chunk read so far, header included
};

// What makeModelSafeToDraw changed in the objects of one import.
struct SafetyReport {
    int64_t droppedFaces = 0;          // faces naming a vertex at or above vertexCount
    int32_t clearedTextureFlags = 0;   // hasTexture cleared: material missing or beyond the texture slots
    int32_t paddedTexCoordLists = 0;   // texture coordinate lists shorter than the vertex list, padded with (0, 0)
    int32_t cutCounts = 0;             // counts larger than their chunk holds, cut to the whole records present
};

class ModelImporter {
public:
    ModelImporter();
    ~ModelImporter();
    ModelImporter(const ModelImporter&) = delete;
    ModelImporter& operator=(const ModelImporter&) = delete;

    // Appends the file's materials and objects to `model`, gives every object its normals
    // and closes the file. True when the PRIMARY chunk was walked to its end; false when the
    // file cannot be opened, does not begin with PRIMARY, or ends inside a chunk (what was
    // read before the end stays in the model). One importer serves one call.
    bool importFile(Model& model, const char* fileName);

    // Where the import's messages go: standard output by default, nowhere when null.
    void setLog(FILE* log) { log_ = log; }

    // Corrections made to the last imported model so that it is safe to draw.
    const SafetyReport& safetyReport() const { return report_; }

    // Keep each object's material groups and smoothing masks in MeshObject::faceGroups
    // (import3ds/face_groups.h). Off by default; nothing else the import gives changes.
    void setKeepFaceGroups(bool keep) { keepFaceGroups_ = keep; }

    // True once a read came up short: the file ended inside a chunk.
    bool endedEarly() const { return ended_; }

    // Readers of one chunk level each. Public so that tests can drive a single level.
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
    void buildVertexNormals(Model& model);
    void closeFile();

private:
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
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Face groups (face_groups.cpp): the rest of a FACE_MATERIAL after its name, and a
    // SMOOTH_GROUP chunk; both consume the chunk whole.
    void keepFaceGroup(MeshObject& object, const char (&name)[NAME_SIZE], int32_t materialIndex, ChunkHeader& chunk);
    void readSmoothingMasks(MeshObject& object, ChunkHeader& chunk);
    bool keepFaceGroups_ = false;

    FILE* file = nullptr;
    ChunkHeader* current;   // record of the chunk being read; each walker call installs its own
    ChunkHeader* scratch;   // a sub-chunk read at once: the editor block's first child, a colour
    ChunkHeader rootRecord_;
    ChunkHeader scratchRecord_;

    FILE* log_;
    bool ended_ = false;
    int depth_ = 0;
    SafetyReport report_;
    MaterialIndex materialIndex_;
    // One skip area serves every walker call; nested calls never need it at the same time.
    uint32_t skipArea_[SKIP_BUFFER_WORDS];
};

// Makes an imported model safe to draw: drops faces that name a vertex at or above
// vertexCount, clears hasTexture unless materialIndex is a material with a texture slot
// (0..TEXTURE_SLOTS-1 and below materialCount), and pads a texture coordinate list that
// is shorter than the vertex list with (0, 0). A valid model is left unchanged.
void makeModelSafeToDraw(Model& model, SafetyReport& report);

// True when the model keeps the rules above; tests and fuzzers assert it on every import.
bool isModelSafeToDraw(const Model& model);
