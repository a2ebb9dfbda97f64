// SPDX-License-Identifier: MIT
// An outside program of the importer library: imports each file named on the command line
// and prints one line of counts. Built against an installed tree only, by the consumer tests.
#include <import3ds/model_importer.h>

#include <cstdio>
#include <cstring>

using namespace import3ds;

namespace {

const char* statusName(ImportStatus status) {
    switch (status) {
        case ImportStatus::Complete: return "complete";
        case ImportStatus::CannotOpen: return "cannot open";
        case ImportStatus::NotA3ds: return "not a 3DS file";
        case ImportStatus::EndedEarly: return "ended early";
        default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        Model model;
        ModelImporter importer;
        importer.setLog(nullptr);
        if (!importer.importFile(model, argv[i])) ++failed;
        long long faces = 0;
        for (const MeshObject& object : model.objects) faces += object.faceCount;
        const char* slash = std::strrchr(argv[i], '/');
        std::printf("%s: %s, %d objects, %d materials, %lld faces\n", slash ? slash + 1 : argv[i],
                    statusName(importer.status()), model.objectCount, model.materialCount, faces);
        freeModelArrays(model);
    }
    return failed;
}
