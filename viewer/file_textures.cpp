// SPDX-License-Identifier: MIT
// The file mode's textures: the material drawing's, under the file mode's budget and with its
// messages.
#include "file_textures.h"

#include <cstdio>
#include <string>

#include "render/material_drawing.h"

#if V3DS_HAVE_TEXTURE_FILES
#include "texture3ds/texture_files.h"

namespace {

// One texture of at most 8192 x 8192 pixels: a hostile file's bitmap cannot make the viewer
// decode gigabytes, and real textures are far smaller.
const uint64_t FILE_MODE_TEXTURE_PIXELS = uint64_t{1} << 26;

}  // namespace
#endif

void loadMaterialTextures(import3ds::Model& model, MaterialDrawing& drawing, const char* modelPath) {
#if V3DS_HAVE_TEXTURE_FILES
    uploadMaterialTextures(model, drawing, directoryOf(modelPath), 0, FILE_MODE_TEXTURE_PIXELS,
                           [&](int32_t, const char* file, const std::string& reason) {
                               std::fprintf(stderr, "3ds-viewer: %s: texture %s: %s\n", modelPath, file,
                                            reason.c_str());
                           });
#else
    // Built without the texture decoders: every face draws in its material colour.
    (void)model;
    (void)drawing;
    (void)modelPath;
#endif
}
