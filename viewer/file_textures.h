// SPDX-License-Identifier: MIT
// The textures of a model opened from a file: looked up beside the file, decoded and made
// into GL textures. The one place the file mode reaches the texture layer.
#pragma once

#include "import3ds/model.h"

struct MaterialDrawing;

// For every material of index 0..TEXTURE_SLOTS-1 that names a bitmap or an opacity map,
// finds it next to `modelPath`, decodes it (at most 2^26 pixels each) and makes it into a GL
// texture through the material drawing (uploadMaterialTextures, material_drawing.h): baked
// with its material's look and wrapped as its map says. A texture that cannot be found or
// decoded leaves its slot at 0 (its faces draw in the material colour) and is reported in
// one line on standard error. Needs a current GL context.
void loadMaterialTextures(import3ds::Model& model, MaterialDrawing& drawing, const char* modelPath);
