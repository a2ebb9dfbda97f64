// SPDX-License-Identifier: MIT
// Texture lookup and decoding through the texture layer (the snapshot tool's), upload through
// the viewer's own texture maker.
#include "file_textures.h"

#include <cstdio>
#include <string>

#include "material_drawing.h"
#include "model_loading.h"

#if V3DS_HAVE_TEXTURE_FILES
#include "texture_files.h"

namespace {

// One texture of at most 8192 x 8192 pixels: a hostile file's bitmap cannot make the viewer
// decode gigabytes, and real textures are far smaller.
const uint64_t FILE_MODE_TEXTURE_PIXELS = uint64_t{1} << 26;

}  // namespace
#endif

void loadFileTextures(Model& model, const char* modelPath) {
#if V3DS_HAVE_TEXTURE_FILES
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[static_cast<size_t>(i)];
        if (material.bitmapFile[0] == '\0') {
            continue;
        }
        const TextureLookup lookup = findTexture(modelPath, material.bitmapFile);
        TextureImage image;
        std::string error = "not found beside the model or in its texture folders";
        if (!lookup.path.empty() && loadTextureFile(lookup.path, image, error, FILE_MODE_TEXTURE_PIXELS)) {
            uploadTextureImage(model.textureIds, i, image.width, image.height, image.rgb.data());
        } else {
            std::fprintf(stderr, "3ds-viewer: %s: texture %s: %s\n", modelPath, material.bitmapFile, error.c_str());
        }
    }
#else
    // Built without the texture decoders: every face draws in its material colour.
    (void)model;
    (void)modelPath;
#endif
}

void loadMaterialTextures(Model& model, MaterialDrawing& drawing, const char* modelPath) {
#if V3DS_HAVE_TEXTURE_FILES
    uploadMaterialTextures(model, drawing, directoryOf(modelPath), 0, FILE_MODE_TEXTURE_PIXELS,
                           [&](int32_t, const char* file, const std::string& reason) {
                               std::fprintf(stderr, "3ds-viewer: %s: texture %s: %s\n", modelPath, file,
                                            reason.c_str());
                           });
#else
    (void)drawing;
    loadFileTextures(model, modelPath);
#endif
}
