// SPDX-License-Identifier: MIT
#include "quiet_import.h"

// Runs one import on an importer of its own and copies the results out before that importer goes
// away. The log and limit setters come before importFile, the status queries after it.
ImportOutcome importQuietly(Model& model, const char* path, uint64_t memoryLimit, bool keepFaceGroups,
                            bool keepMaterialDetails) {
    ImportOutcome outcome;
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.setMemoryLimit(memoryLimit);
    importer.setKeepFaceGroups(keepFaceGroups);
    importer.setKeepMaterialDetails(keepMaterialDetails);
    outcome.imported = importer.importFile(model, path);
    outcome.status = importer.status();
    outcome.endedEarly = importer.endedEarly();
    outcome.safety = importer.safetyReport();
    return outcome;
}

// Meant for outcomes whose imported is false. Complete, or a value without a case, falls through
// to the general text, so the result is never null.
const char* failureReason(const ImportOutcome& outcome) {
    switch (outcome.status) {
        case ImportStatus::CannotOpen: return "cannot open the file";
        case ImportStatus::NotA3ds: return "the file does not begin with a PRIMARY chunk";
        case ImportStatus::EndedEarly: return "the file ends inside a chunk";
        case ImportStatus::MemoryLimit: return "the model passes the memory limit (see --memory-limit)";
        case ImportStatus::Complete: break;
    }
    return "the import failed";
}
