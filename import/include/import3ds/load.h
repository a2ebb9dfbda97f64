// SPDX-License-Identifier: MIT
// The owning load call: a 3DS model from a path, from bytes in memory or from an open
// stream, with its status, the system's error number and a one-line message, in a result
// that releases the model's arrays when it goes.
//
//     import3ds::LoadResult result = import3ds::load("bed29.3ds");
//     if (!result.ok()) std::fprintf(stderr, "%s\n", result.message());
//     for (const import3ds::MeshObject& object : result.model().objects) ...
//
// One import runs on one thread; different loads may run on different threads at the same
// time. ModelImporter (model_importer.h) is the same import for callers that own a Model.
#pragma once

#include "import3ds/export.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "import3ds/model.h"
#include "import3ds/model_importer.h"

namespace import3ds {

// The fields a caller compiled against this header knows. A later version of the library
// appends fields and raises the number; it reads a field only when `version` says that
// the caller knows it, and takes the default otherwise.
constexpr uint32_t LOAD_OPTIONS_VERSION = 1;

struct LoadOptions {
    uint32_t version = LOAD_OPTIONS_VERSION;  // leave as it is
    // Keep each object's material groups and smoothing masks (MeshObject::faceGroups).
    bool keepFaceGroups = false;
    // Where the import's lines go (those of ModelImporter::importFile); nowhere when null,
    // the default.
    FILE* log = nullptr;
    // The bytes the model may take, as ModelImporter::setMemoryLimit; 0 sets no limit.
    uint64_t memoryLimit = 0;
    // What the log lines and the message call the model read by loadBytes or loadStream;
    // "(memory)" and "(stream)" when null. load uses the path.
    const char* name = nullptr;
    // Keep every material's further chunks (Model::materialDetails), as
    // ModelImporter::setKeepMaterialDetails.
    bool keepMaterialDetails = false;
    // Keep the keyframer, the mesh matrices, cameras and lights (Model::keyframer), as
    // ModelImporter::setKeepKeyframer.
    bool keepKeyframer = false;
};

class LoadState;

// What a load gave. Owns the model: the destructor releases its arrays (freeModelArrays).
// Movable, not copyable; a moved-from result holds an empty model and says CannotOpen.
// Its layout is the Model and one pointer to the rest, which lives inside the library, so
// what a result tells can grow without changing the layout.
class LoadResult {
public:
    IMPORT3DS_API LoadResult(LoadResult&& other) noexcept;
    IMPORT3DS_API LoadResult& operator=(LoadResult&& other) noexcept;
    IMPORT3DS_API ~LoadResult();
    LoadResult(const LoadResult&) = delete;
    LoadResult& operator=(const LoadResult&) = delete;

    // The model: whatever the status, safe to draw (isModelSafeToDraw); empty when nothing
    // could be read.
    Model& model() { return model_; }
    const Model& model() const { return model_; }
    // Complete only when the PRIMARY chunk was read to its end.
    IMPORT3DS_API ImportStatus status() const;
    bool ok() const { return status() == ImportStatus::Complete; }
    // errno of what failed in the system: the open (CannotOpen), a read (EndedEarly), the
    // memory (ENOMEM for MemoryLimit when the system refused, not the limit); 0 otherwise.
    IMPORT3DS_API int systemError() const;
    // One line without a newline, naming the source: "bed29.3ds: read to its end",
    // "missing.3ds: cannot open: No such file or directory", ...
    IMPORT3DS_API const char* message() const;
    // As ModelImporter::openProblem: the system's text for CannotOpen ("No such file or
    // directory"), what the name is for NotRegularFile ("a named pipe"); empty otherwise.
    IMPORT3DS_API const char* openProblem() const;
    // True once a read came up short (ModelImporter::endedEarly).
    IMPORT3DS_API bool endedEarly() const;
    // What the import corrected so that the model is safe to draw.
    IMPORT3DS_API const SafetyReport& safetyReport() const;
    // Hands the model over to the caller, who then releases it with freeModelArrays; the
    // result keeps an empty model.
    IMPORT3DS_API Model release();

private:
    friend struct LoadAccess;
    LoadResult();
    Model model_;
    LoadState* state_;
};

// The file at `path`: a regular file only, never waiting on a pipe or device.
IMPORT3DS_API LoadResult load(const char* path, const LoadOptions& options = LoadOptions());
// `size` bytes at `data`, which stay the caller's and are not kept past the call. The same
// bytes give the same model, status and log lines as load of a file holding them, when
// options.name is that file's path.
IMPORT3DS_API LoadResult loadBytes(const void* data, size_t size, const LoadOptions& options = LoadOptions());
// The bytes from `stream`'s position on; it is read front to back, never seeked, and left
// open at the point where the import stopped.
IMPORT3DS_API LoadResult loadStream(FILE* stream, const LoadOptions& options = LoadOptions());

// A short name of each status: "complete", "cannot open", "not a 3DS file", "ended early",
// "memory limit", "not a regular file"; "unknown status" for a value this library does not
// have.
IMPORT3DS_API const char* statusName(ImportStatus status);

}  // namespace import3ds
