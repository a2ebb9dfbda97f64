// SPDX-License-Identifier: MIT
// One import as the viewer makes it, with the import's messages silenced, and how it ended.
#pragma once

#include "import3ds/model.h"
#include "import3ds/model_importer.h"

struct ImportOutcome {
    bool imported = false;  // importFile returned true
    ImportStatus status = ImportStatus::CannotOpen;
    // A read came up short; also true for a file of fewer than 6 bytes, whatever its status.
    bool endedEarly = false;
    SafetyReport safety;
};

// `memoryLimit` as for ModelImporter::setMemoryLimit (0: none). With `keepFaceGroups`, the
// objects also get their material groups and smoothing masks.
// With `keepMaterialDetails`, the model also gets its materials' details.
ImportOutcome importQuietly(Model& model, const char* path, uint64_t memoryLimit, bool keepFaceGroups = false,
                            bool keepMaterialDetails = false);

// One line on why the import failed, for a failed outcome.
const char* failureReason(const ImportOutcome& outcome);
