// SPDX-License-Identifier: MIT
// One model file made ready to draw: imported, flattened, uploaded once, its textures made.
// Needs a current GL context; no GLUT.
#pragma once

#include "draw_mesh.h"
#include "file_animation.h"
#include "import3ds/model.h"
#include "mesh_drawing.h"
#include "model_bounds.h"

struct FileScene {
    Model model;
    GpuMesh mesh;
    ModelBounds bounds;      // of the vertices that faces use
    bool endedEarly = false; // the import stopped early (the file ended inside a chunk, or memory
                             // ran out); the scene holds what came before
    bool loaded = false;
    // The keyframer's instances and animation (file_animation.h).
    FileAnimation animation;
};

// Checks, imports (progress lines on standard output unless `quiet`), flattens and uploads
// the file, then loads the textures its materials name. False, with one line on standard
// error naming the file and the reason, when the file cannot be shown; the scene is then
// empty.
bool loadFileScene(FileScene& scene, const char* path, bool quiet);

// Deletes the scene's buffers and textures and releases the model's arrays.
void releaseFileScene(FileScene& scene);
