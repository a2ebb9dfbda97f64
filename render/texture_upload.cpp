// SPDX-License-Identifier: MIT
#include "render/texture_upload.h"

#include <cassert>

#include <GL/gl.h>
#include <GL/glu.h>

#include "import3ds/model.h"

using namespace import3ds;

void uploadTextureImage(uint32_t* textureIds, int32_t slot, int32_t width, int32_t height, const unsigned char* rgb) {
    assert(slot >= 0 && slot < TEXTURE_SLOTS);
    glGenTextures(1, &textureIds[slot]);
    // The rows are tightly packed three-byte pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureIds[slot]);
    // GLU scales sides that are not powers of two and builds every mipmap level.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // Plain linear filters: only the base level is ever sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
