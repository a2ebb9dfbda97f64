// SPDX-License-Identifier: MIT
// Loading a model file into a slot and turning its materials' bitmaps into GL textures.
// GLUT-free; needs a current GL context for the textures.
#pragma once

#include <cstdint>

#include "import3ds/model.h"

// Imports the file into `model` (messages on standard output; a missing or foreign file
// leaves the model as it was), clears the 100 texture slots and uploads one texture for
// every material of index 0..99 that names a bitmap, in ascending order. A bitmap that
// cannot be loaded ends the process with a message on standard error and status 1.
void loadModel(import3ds::Model& model, const char* fileName);

// Loads the bitmap and stores a new mipmapped RGB texture's name in textureIds[slot],
// slot in 0..TEXTURE_SLOTS-1. A null file name does nothing.
void uploadBitmapTexture(uint32_t* textureIds, const char* fileName, int32_t slot);
