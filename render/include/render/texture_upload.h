// SPDX-License-Identifier: MIT
// A decoded picture made into a GL texture the plain way: the sample mode's bitmaps, the
// snapshot's sample frame and every texture of the material drawing that needs nothing of
// its material's look. Needs a current GL context.
#pragma once

#include <cstdint>

// Makes a mipmapped RGB texture from width x height tightly packed 3-byte pixels (the first
// row at t = 0) and stores its name in textureIds[slot], slot in 0..TEXTURE_SLOTS-1.
void uploadTextureImage(uint32_t* textureIds, int32_t slot, int32_t width, int32_t height, const unsigned char* rgb);
