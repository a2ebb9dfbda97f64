// SPDX-License-Identifier: MIT
// Loading a model file for the file mode and releasing it.
#include "file_scene.h"

#include <cstdio>

#include <GL/gl.h>

#include "file_textures.h"
#include "import3ds/model_importer.h"
#include "model_file_check.h"

namespace {

const size_t REASON_SIZE = 256;

void reportBadFile(const char* path, const char* why) { std::fprintf(stderr, "3ds-viewer: %s: %s\n", path, why); }

}  // namespace

bool loadFileScene(FileScene& scene, const char* path, bool quiet, const FileLoadChoices& choices) {
    releaseFileScene(scene);
    char why[REASON_SIZE] = {};
    if (!checkModelFile(path, why, sizeof why)) {
        reportBadFile(path, why);
        return false;
    }
    ModelImporter importer;
    if (quiet) {
        importer.setLog(nullptr);
    }
    // Each face in its group's material, each corner with its smoothing-group normal.
    importer.setKeepFaceGroups(true);
    // Tiling, highlights, sides and transparency, drawn by drawWithMaterials.
    importer.setKeepMaterialDetails(true);
    // False after a good check means the file ended early or memory ran out: what came
    // before is shown, with a note. A file that went away or changed since the check is not.
    const bool complete = importer.importFile(scene.model, path);
    if (!complete && (importer.status() == ImportStatus::CannotOpen || importer.status() == ImportStatus::NotA3ds)) {
        reportBadFile(path, "cannot be imported");
        releaseFileScene(scene);
        return false;
    }
    scene.endedEarly = !complete;
    turnModelUp(scene.model, choices.up);
    DrawMesh mesh;
    DrawMeshOptions meshOptions;
    meshOptions.creaseDegrees = choices.creaseDegrees;
    if (!buildDrawMesh(scene.model, mesh, meshOptions)) {
        reportBadFile(path, "too large to draw (out of memory or over 2^32 vertices)");
        releaseFileScene(scene);
        return false;
    }
    scene.bounds = usedVertexBounds(scene.model);
    prepareMaterialDrawing(scene.model, mesh, scene.materials);
    loadMaterialTextures(scene.model, scene.materials, path);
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
    scene.materials = MaterialDrawing();
    scene.bounds = ModelBounds();
    scene.endedEarly = false;
    scene.loaded = false;
}
