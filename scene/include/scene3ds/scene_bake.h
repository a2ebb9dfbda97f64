// SPDX-License-Identifier: MIT
// The scene at a frame as a plain model: one object per instance, its vertices drawn where
// the instance puts them, its normals turned with it and its faces re-wound where it
// mirrors. For pictures and exports that take a model; the file mode draws instances with
// their matrices instead. No GL.
#pragma once

#include "import3ds/model.h"
#include "scene3ds/scene_evaluation.h"

// Fills `out` (empty) with the materials of `source` and one object per instance of `scene`
// at its last evaluated frame, each named as its source object, with copies of its texture
// coordinates and face groups; the texture slots name the source's textures (not copied). The arrays are made as the import makes them, so
// freeModelArrays releases them. False, with `out` released, when memory runs out.
bool bakeScene(const import3ds::Model& source, const SceneEvaluation& scene, import3ds::Model& out);
