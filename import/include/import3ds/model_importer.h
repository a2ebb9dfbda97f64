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

namespace import3ds {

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
    NotRegularFile, // the name is a directory, named pipe, socket or device: refused before
                    // a byte was read (the open never waits on it); the model is unchanged
};

// What makeModelSafeToDraw changed in the objects of one import.
struct SafetyReport {
    int64_t droppedFaces = 0;          // faces naming a vertex at or above vertexCount
    int32_t clearedTextureFlags = 0;   // hasTexture cleared: material missing or beyond the texture slots
    int32_t paddedTexCoordLists = 0;   // texture coordinate lists shorter than the vertex list, padded with (0, 0)
    int32_t cutCounts = 0;             // counts larger than their chunk holds, cut to the whole records present
};

class ImporterCore;

// The reader object. Its state lives inside the library (ImporterCore); the class holds a
// pointer to it and the log, a layout that stays as it is for every version of the shared
// library, and every member is a call into the library. The log is kept here so that an
// importer whose state could not be allocated still reports that it ran out of memory.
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
    IMPORT3DS_API ImportStatus status() const;

    // Why the last importFile could not read its file, for CannotOpen and NotRegularFile: the
    // system's text for the failed open ("No such file or directory"; "Invalid argument"
    // without a name), or what the name is instead of a regular file ("a named pipe", "a directory", ...).
    // Empty for every other status.
    IMPORT3DS_API const char* openProblem() const;
    // errno of the failed open for CannotOpen (EINVAL without a name); 0 otherwise.
    IMPORT3DS_API int openError() const;

    // Where the import's messages go: standard output by default, nowhere when null.
    IMPORT3DS_API void setLog(FILE* log);

    // Corrections made to the last imported model so that it is safe to draw.
    IMPORT3DS_API const SafetyReport& safetyReport() const;

    // Keep each object's material groups and smoothing masks in MeshObject::faceGroups
    // (import3ds/face_groups.h). Off by default; nothing else the import gives changes.
    IMPORT3DS_API void setKeepFaceGroups(bool keep);

    // Keep every material's further chunks in Model::materialDetails
    // (import3ds/material_details.h). Off by default; nothing else the import gives changes.
    IMPORT3DS_API void setKeepMaterialDetails(bool keep);

    // Keep the keyframer block, each object's mesh matrix and the editor's cameras and lights
    // in Model::keyframer (import3ds/keyframer.h). Off by default; nothing else the import
    // gives changes, its log included.
    IMPORT3DS_API void setKeepKeyframer(bool keep);

    // True once a read came up short, the 6-byte header of the first chunk included: a file
    // of fewer than 6 bytes is NotA3ds or EndedEarly, and endedEarly() in both cases.
    IMPORT3DS_API bool endedEarly() const;

    // Caps the bytes this import may allocate for the model (its arrays and the blocks of its
    // object and material lists, a list's old and new block both counted while it grows);
    // 0, the default, sets no cap. The allocation that would pass it ends the import.
    IMPORT3DS_API void setMemoryLimit(uint64_t bytes);

    // Gives every object of `model` its normals, as importFile does after the walk, and
    // prints the same lines. For models built in memory (benchmarks, tests).
    IMPORT3DS_API void buildVertexNormals(Model& model);

private:
    // Tests of the importer's resources reach its state through this one door (tests/import).
    friend struct ModelImporterTestAccess;
    ImporterCore* core_;
    FILE* log_;
};

// Makes an imported model safe to draw: drops faces that name a vertex at or above
// vertexCount, clears hasTexture unless materialIndex is a material with a texture slot
// (0..TEXTURE_SLOTS-1 and below materialCount), and pads a texture coordinate list that
// is shorter than the vertex list with (0, 0). A valid model is left unchanged.
IMPORT3DS_API void makeModelSafeToDraw(Model& model, SafetyReport& report);

// True when the model keeps the rules above; tests and fuzzers assert it on every import.
IMPORT3DS_API bool isModelSafeToDraw(const Model& model);

}  // namespace import3ds
