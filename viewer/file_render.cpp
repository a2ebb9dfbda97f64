// SPDX-License-Identifier: MIT
// The file mode's frame: background, lights, camera, model, with the file's keyframer
// instances and cameras.
#include "file_render.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "file_cameras.h"
#include "render/file_frame.h"

void drawFileFrame(const FileScene& scene, const OrbitCamera& camera, const FileViewSettings& settings, int width,
                   int height) {
    if (height < 1) {
        height = 1;
    }
    glViewport(0, 0, width, height);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawFileBackground();
    if (scene.animation.camera >= 0) {
        placeSceneCamera(scene.animation.scene.camera(scene.animation.camera), scene.bounds, width, height);
    } else {
        placeOrbitCamera(camera, width, height);
    }
    if (settings.lighting) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    glPolygonMode(GL_FRONT_AND_BACK, settings.wireframe ? GL_LINE : GL_FILL);
    if (scene.animation.active) {
        // Instances where the keyframer puts them, each object's batches under its matrix.
        drawFileInstances(scene.animation, scene.model, scene.mesh, settings.textures);
    } else {
        MaterialDrawSettings look;
        look.textures = settings.textures;
        look.transparency = settings.transparency;
        drawWithMaterials(scene.mesh, scene.model, scene.materials, look);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
