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
    SafetyReport safety;
};

// With `keepFaceGroups`, the objects also get their material groups and smoothing masks.
ImportOutcome importQuietly(Model& model, const char* path, bool keepFaceGroups = false);

// One line on why the import failed, for a failed outcome.
const char* failureReason(const ImportOutcome& outcome);
