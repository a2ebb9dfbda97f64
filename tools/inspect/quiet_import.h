// SPDX-License-Identifier: MIT
// One import as the viewer makes it, with the import's messages silenced, and how it ended.
#pragma once

#include <string>

#include "import3ds/model.h"
#include "import3ds/model_importer.h"

struct ImportOutcome {
    bool imported = false;  // the import read PRIMARY to its end
    import3ds::ImportStatus status = import3ds::ImportStatus::CannotOpen;
    // A read came up short; also true for a file of fewer than 6 bytes, whatever its status.
    bool endedEarly = false;
    import3ds::SafetyReport safety;
    // For NotRegularFile: "the file is a named pipe, not a regular file" (what the name is).
    std::string notRegular;
};

// `memoryLimit` as for ModelImporter::setMemoryLimit (0: none). With `keepFaceGroups`, the
// objects also get their material groups and smoothing masks; with `keepMaterialDetails`,
// the model also gets its materials' details; with `keepKeyframer`, its keyframer, mesh
// matrices, cameras and lights. `model` is replaced by the imported one.
ImportOutcome importQuietly(import3ds::Model& model, const char* path, uint64_t memoryLimit, bool keepFaceGroups = false,
                            bool keepMaterialDetails = false, bool keepKeyframer = false);

// One line on why the import failed, for a failed outcome.
const char* failureReason(const ImportOutcome& outcome);
