// SPDX-License-Identifier: MIT
// The textures of a model opened from a file: looked up beside the file, decoded and made
// into GL textures. The one place the file mode reaches the texture layer.
#pragma once

#include "import3ds/model.h"

// For every material of index 0..TEXTURE_SLOTS-1 that names a bitmap, finds it next to
// `modelPath`, decodes it and stores a new texture in model.textureIds. A texture that
// cannot be found or decoded leaves its slot at 0 (its faces draw in the material colour)
// and is reported in one line on standard error. Needs a current GL context.
void loadFileTextures(Model& model, const char* modelPath);

struct MaterialDrawing;

// The same through the material drawing (material_drawing.h): each texture baked with its
// material's look and wrapped as its map says, the opacity map's made as well; the same
// lookup, budget and messages.
void loadMaterialTextures(Model& model, MaterialDrawing& drawing, const char* modelPath);
