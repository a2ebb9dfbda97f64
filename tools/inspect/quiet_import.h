// One import as the viewer makes it, with the import's messages silenced, and what is known
// about how it ended.
#pragma once

#include "import3ds/model.h"
#include "import3ds/model_importer.h"

struct ImportOutcome {
    bool imported = false;    // importFile returned true
    bool opened = false;      // the file could be opened
    bool primary = false;     // the file begins with a PRIMARY identifier
    bool endedEarly = false;  // the file ended inside a chunk
    bool memoryLimit = false; // the import stopped at its memory limit, or memory ran out
    SafetyReport safety;
};

// `memoryLimit` as for ModelImporter::setMemoryLimit (0: none).
ImportOutcome importQuietly(Model& model, const char* path, uint64_t memoryLimit);

// One line on why the import failed, for a failed outcome.
const char* failureReason(const ImportOutcome& outcome);
