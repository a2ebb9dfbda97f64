// Loading a model file for the file mode and releasing it.
#include "file_scene.h"

#include <cstdio>
#include <memory>
#include <new>

#include <GL/gl.h>

#include "file_textures.h"
#include "import3ds/model_importer.h"
#include "model_file_check.h"

namespace {

const size_t REASON_SIZE = 256;

void reportBadFile(const char* path, const char* why) { std::fprintf(stderr, "3ds-viewer: %s: %s\n", path, why); }

}  // namespace

bool loadFileScene(FileScene& scene, const char* path, bool quiet) {
    releaseFileScene(scene);
    char why[REASON_SIZE] = {};
    if (!checkModelFile(path, why, sizeof why)) {
        reportBadFile(path, why);
        return false;
    }
    // The importer holds a 200 KB skip area: kept off the stack.
    std::unique_ptr<ModelImporter> importer(new (std::nothrow) ModelImporter);
    if (importer == nullptr) {
        reportBadFile(path, "out of memory");
        return false;
    }
    if (quiet) {
        importer->setLog(nullptr);
    }
    // False with a PRIMARY chunk at the start means the file ended early: what came before
    // is shown. Without an early end the file went away or changed since the check.
    if (!importer->importFile(scene.model, path) && !importer->endedEarly()) {
        reportBadFile(path, "cannot be imported");
        releaseFileScene(scene);
        return false;
    }
    scene.endedEarly = importer->endedEarly();
    importer.reset();
    DrawMesh mesh;
    if (!buildDrawMesh(scene.model, mesh)) {
        reportBadFile(path, "too large to draw (out of memory or over 2^32 vertices)");
        releaseFileScene(scene);
        return false;
    }
    scene.bounds = usedVertexBounds(scene.model);
    loadFileTextures(scene.model, path);
    scene.mesh.upload(std::move(mesh));
    scene.loaded = true;
    return true;
}

void releaseFileScene(FileScene& scene) {
    scene.mesh.release();
    for (uint32_t& id : scene.model.textureIds) {
        if (id != 0) {
            glDeleteTextures(1, &id);
            id = 0;
        }
    }
    freeModelArrays(scene.model);
    scene.model = Model();
    scene.bounds = ModelBounds();
    scene.endedEarly = false;
    scene.loaded = false;
}
