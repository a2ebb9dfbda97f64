// SPDX-License-Identifier: MIT
#include "quiet_import.h"

#include "import3ds/load.h"

using namespace import3ds;

ImportOutcome importQuietly(Model& model, const char* path, uint64_t memoryLimit, bool keepFaceGroups,
                            bool keepMaterialDetails, bool keepKeyframer) {
    ImportOutcome outcome;
    LoadOptions options;
    options.memoryLimit = memoryLimit;
    options.keepFaceGroups = keepFaceGroups;
    options.keepMaterialDetails = keepMaterialDetails;
    options.keepKeyframer = keepKeyframer;
    LoadResult result = load(path, options);
    outcome.imported = result.ok();
    outcome.status = result.status();
    outcome.endedEarly = result.endedEarly();
    outcome.safety = result.safetyReport();
    if (outcome.status == ImportStatus::NotRegularFile)
        outcome.notRegular = std::string("the file is ") + result.openProblem() + ", not a regular file";
    freeModelArrays(model);
    model = result.release();
    return outcome;
}

const char* failureReason(const ImportOutcome& outcome) {
    switch (outcome.status) {
        case ImportStatus::CannotOpen: return "cannot open the file";
        case ImportStatus::NotRegularFile: return outcome.notRegular.c_str();
        case ImportStatus::NotA3ds: return "the file does not begin with a PRIMARY chunk";
        case ImportStatus::EndedEarly: return "the file ends inside a chunk";
        case ImportStatus::MemoryLimit: return "the model passes the memory limit (see --memory-limit)";
        case ImportStatus::Complete: break;
    }
    return "the import failed";
}
