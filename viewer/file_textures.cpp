// Texture lookup through the snapshot tool's texture files, upload through the viewer's own
// texture maker.
#include "file_textures.h"

#include <cstdio>
#include <string>

#include "model_loading.h"

#if V3DS_HAVE_TEXTURE_FILES
#include "texture_files.h"
#endif

void loadFileTextures(Model& model, const char* modelPath) {
#if V3DS_HAVE_TEXTURE_FILES
    const std::string directory = directoryOf(modelPath);
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[static_cast<size_t>(i)];
        if (material.bitmapFile[0] == '\0') {
            continue;
        }
        const std::string path = findTextureFile(directory, material.bitmapFile);
        TextureImage image;
        std::string error = "not found beside the model";
        if (!path.empty() && loadTextureFile(path, image, error)) {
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
