// SPDX-License-Identifier: MIT
// Loading one model file into a FileScene (render/file_frame.h): imported, flattened,
// uploaded once, its textures made. Needs a current GL context; no GLUT.
#pragma once

#include "mesh3ds/crease_normals.h"
#include "mesh3ds/draw_mesh.h"
#include "import3ds/model.h"
#include "render/material_drawing.h"
#include "render/file_frame.h"
#include "render/mesh_drawing.h"
#include "mesh3ds/model_bounds.h"
#include "mesh3ds/up_axis.h"

// How a file is made ready: which of its axes is up, and the crease angle of the normals of
// objects that have no smoothing groups (below 0: the import's smooth normals).
struct FileLoadChoices {
    UpAxis up = DEFAULT_UP_AXIS;
    float creaseDegrees = DEFAULT_CREASE_DEGREES;
};

// Checks, imports (progress lines on standard output unless `quiet`), flattens and uploads
// the file, then loads the textures its materials name. False, with one line on standard
// error naming the file and the reason, when the file cannot be shown; the scene is then
// empty.
bool loadFileScene(FileScene& scene, const char* path, bool quiet, const FileLoadChoices& choices = FileLoadChoices());

// Deletes the scene's buffers and textures and releases the model's arrays.
void releaseFileScene(FileScene& scene);
