#include "quiet_import.h"

#include <cstdio>

#include "import3ds/chunk_ids.h"

ImportOutcome importQuietly(Model& model, const char* path, bool keepFaceGroups) {
    ImportOutcome outcome;
    // The importer reports every failure alike; a look at the first two bytes tells them apart.
    if (FILE* f = std::fopen(path, "rb")) {
        outcome.opened = true;
        unsigned char id[2] = {};
        outcome.primary = std::fread(id, 1, 2, f) == 2 && (id[0] | id[1] << 8) == PRIMARY;
        std::fclose(f);
    }
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.setKeepFaceGroups(keepFaceGroups);
    outcome.imported = importer.importFile(model, path);
    outcome.endedEarly = importer.endedEarly();
    outcome.safety = importer.safetyReport();
    return outcome;
}

const char* failureReason(const ImportOutcome& outcome) {
    if (!outcome.opened) return "cannot open the file";
    if (!outcome.primary) return "the file does not begin with a PRIMARY chunk";
    if (outcome.endedEarly) return "the file ends inside a chunk";
    return "the import failed";
}
