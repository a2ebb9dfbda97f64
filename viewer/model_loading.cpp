// SPDX-License-Identifier: MIT
// Model import into a slot, then one texture per material bitmap.
#include "viewer_app/model_loading.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "bitmap3ds/bitmap_loader.h"
#include "import3ds/model_importer.h"
#include "render/texture_upload.h"

using namespace import3ds;

void uploadBitmapTexture(uint32_t* textureIds, const char* fileName, int32_t slot) {
    assert(slot >= 0 && slot < TEXTURE_SLOTS);
    if (fileName == nullptr) {
        return;
    }
    BitmapImage* image = auxDIBImageLoadA(fileName);
    if (image == nullptr) {
        // Nothing is drawn without every texture: the start-up ends here, with a reason.
        std::fprintf(stderr, "Unable to load the bitmap file: %s\n", fileName);
        std::exit(1);
    }
    uploadTextureImage(textureIds, slot, image->width, image->height, image->data);
    std::free(image->data);
    std::free(image);
}

void loadModel(Model& model, const char* fileName) {
    {
        ModelImporter importer;
        // A failed import leaves the model as it was; the textures follow from what it holds.
        importer.importFile(model, fileName);
    }
    for (uint32_t& id : model.textureIds) {
        id = 0;
    }
    // Materials from index TEXTURE_SLOTS on have no slot: they get no texture, their bitmap
    // is not read, and the import has already cleared their objects' hasTexture.
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[static_cast<size_t>(i)];
        if (material.bitmapFile[0] != '\0') {
            uploadBitmapTexture(model.textureIds, material.bitmapFile, i);
        }
    }
}
