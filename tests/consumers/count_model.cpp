// SPDX-License-Identifier: MIT
// An outside program of the importer library: imports each file named on the command line
// and prints one line of counts, through the importer object and through the load call.
// Built against an installed tree and inside an outside project, by the consumer tests.
#include <import3ds/load.h>
#include <import3ds/model_importer.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        import3ds::Model model;
        import3ds::ModelImporter importer;
        importer.setLog(nullptr);
        if (!importer.importFile(model, argv[i])) ++failed;
        const import3ds::LoadResult loaded = import3ds::load(argv[i]);
        long long faces = 0;
        long long loadedFaces = 0;
        for (const import3ds::MeshObject& object : model.objects) faces += object.faceCount;
        for (const import3ds::MeshObject& object : loaded.model().objects) loadedFaces += object.faceCount;
        const char* slash = std::strrchr(argv[i], '/');
        std::printf("%s: %s, %d objects, %d materials, %lld faces\n", slash ? slash + 1 : argv[i],
                    import3ds::statusName(importer.status()), model.objectCount, model.materialCount, faces);
        if (loaded.status() != importer.status() || loadedFaces != faces)
            std::printf("  the load call differs: %s\n", loaded.message());
        import3ds::freeModelArrays(model);
    }
    return failed;
}
