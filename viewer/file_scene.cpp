// SPDX-License-Identifier: MIT
// Loading a model file for the file mode and releasing it.
#include "file_scene.h"

#include <cstdio>

#include <GL/gl.h>

#include "file_textures.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

const size_t REASON_SIZE = 256;

void reportBadFile(const char* path, const char* why) { std::fprintf(stderr, "3ds-viewer: %s: %s\n", path, why); }

}  // namespace

bool loadFileScene(FileScene& scene, const char* path, bool quiet, const FileLoadChoices& choices) {
    releaseFileScene(scene);
    LoadOptions options;
    options.log = quiet ? nullptr : stdout;
    // Each face in its group's material, each corner with its smoothing-group normal.
    options.keepFaceGroups = true;
    // Tiling, highlights, sides and transparency, drawn by drawWithMaterials.
    options.keepMaterialDetails = true;
    // Instances, hierarchy and animation; the import's messages stay the same.
    options.keepKeyframer = true;
    // A file that ended early or ran out of memory is shown with what came before, with a
    // note. One that cannot be read, or is not a 3DS file, is named with the import's reason.
    LoadResult result = load(path, options);
    const bool complete = result.ok();
    const ImportStatus status = result.status();
    if (!complete && (status == ImportStatus::CannotOpen || status == ImportStatus::NotRegularFile ||
                      status == ImportStatus::NotA3ds)) {
        char why[REASON_SIZE] = {};
        if (status == ImportStatus::CannotOpen) {
            std::snprintf(why, sizeof why, "%s", result.openProblem());
        } else if (status == ImportStatus::NotRegularFile) {
            std::snprintf(why, sizeof why, "is %s, not a regular file", result.openProblem());
        } else {
            std::snprintf(why, sizeof why, "not a 3DS file (no PRIMARY chunk at its start)");
        }
        reportBadFile(path, why);
        releaseFileScene(scene);
        return false;
    }
    scene.model = result.release();
    scene.endedEarly = !complete;
    // The keyframer's node matrices and cameras are in the file's axes: a file drawn through
    // its scene, or with cameras to look through, keeps them; a plain one turns as asked.
    if (!sceneKeepsFileAxes(scene.animation, scene.model)) turnModelUp(scene.model, choices.up);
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
    prepareFileAnimation(scene.animation, scene.model, scene.mesh);
    scene.bounds = scene.animation.active ? sceneBounds(scene.animation, scene.model) : usedVertexBounds(scene.model);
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
    scene.animation = FileAnimation();
    scene.endedEarly = false;
    scene.loaded = false;
}
