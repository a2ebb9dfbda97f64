// SPDX-License-Identifier: MIT
// The textures of a model drawn from a file: the bitmap of each material found and decoded
// through the texture layer under one budget rule, then uploaded plain (the sample frame
// of the snapshot tool) or, for the material drawing, with the opacity map's, baked with the
// material's look and uploaded with the map's wrapping.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/material_drawing.h"
#include "render/texture_upload.h"

#if V3DS_HAVE_TEXTURE_FILES
#include "texture3ds/png_rgba_image.h"
#include "texture3ds/texture_files.h"

using namespace import3ds;
#endif

namespace {

#if V3DS_HAVE_TEXTURE_FILES

// A decoded picture, bottom row first, with its alpha channel when the file has one.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> alpha;  // empty: opaque
};

bool isPng(const std::string& path) {
    static const uint8_t MAGIC[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head && std::memcmp(head, MAGIC, sizeof head) == 0;
}

// The decoded pixels all of a model's textures may still have together.
struct PixelBudget {
    explicit PixelBudget(uint64_t total) : budgeted(total != 0), pixelsLeft(total) {}
    bool budgeted;  // false: no budget of all textures together
    uint64_t pixelsLeft;
};

// Finds the texture `name` from `directory` and decodes it within the budgets: the pixels
// left of all textures together when there is such a budget (spent: refused before
// decoding, since 0 would mean no budget to the decoder), and `perTexture` (0: none) for
// this one. The path found goes to `path`.
bool decodeBudgeted(const std::string& directory, const char* name, PixelBudget& budget, uint64_t perTexture,
                    TextureImage& image, std::string& path, std::string& error) {
    const bool budgeted = budget.budgeted;
    uint64_t& pixelsLeft = budget.pixelsLeft;
    const TextureLookup lookup = findTextureFrom(directory, name);
    if (lookup.path.empty()) {
        error = "not found beside the model or in its texture folders";
        return false;
    }
    if (budgeted && pixelsLeft == 0) {
        error = "the model's texture budget is spent";
        return false;
    }
    uint64_t cap = budgeted ? pixelsLeft : perTexture;
    if (perTexture != 0 && perTexture < cap) cap = perTexture;
    if (!loadTextureFile(lookup.path, image, error, cap)) return false;
    if (budgeted) pixelsLeft -= uint64_t(image.width) * uint64_t(image.height);
    path = lookup.path;
    return true;
}

// Decoded with the texture layer's budget; a PNG is read once more for its alpha channel
// (the pixel count is then known to be within the budget).
bool decodePicture(const std::string& directory, const char* name, PixelBudget& budget, uint64_t perTexture,
                   Picture& out, std::string& error) {
    TextureImage image;
    std::string path;
    if (!decodeBudgeted(directory, name, budget, perTexture, image, path, error)) return false;
    out.width = image.width;
    out.height = image.height;
    out.rgb = std::move(image.rgb);
    out.alpha.clear();
    RgbaImage rgba;
    std::string ignored;
    if (isPng(path) && readRgbaPng(path, rgba, ignored) && rgba.width == out.width &&
        rgba.height == out.height) {
        const size_t w = size_t(out.width), h = size_t(out.height);
        bool opaque = true;
        std::vector<uint8_t> alpha(w * h);
        for (size_t y = 0; y < h; ++y)  // the PNG's top row first
            for (size_t x = 0; x < w; ++x) {
                const uint8_t a = rgba.rgba[4 * ((h - 1 - y) * w + x) + 3];
                alpha[y * w + x] = a;
                opaque = opaque && a == 255;
            }
        if (!opaque) out.alpha = std::move(alpha);
    }
    return true;
}

GLint glWrap(MapWrap wrap) {
    switch (wrap) {
        case MapWrap::Mirror: return GL_MIRRORED_REPEAT;
        case MapWrap::ClampToEdge: return GL_CLAMP_TO_EDGE;
        case MapWrap::ClampToColour: return GL_CLAMP_TO_BORDER;
        case MapWrap::Repeat: break;
    }
    return GL_REPEAT;
}

void upload(Model& model, int32_t slot, const MaterialLook& look, const BakedTexture& baked, bool plain,
            const Picture& picture) {
    if (plain) {
        // Nothing of the look changes a pixel: the very texture the plain file mode makes.
        uploadTextureImage(model.textureIds, slot, picture.width, picture.height, picture.rgb.data());
    } else {
        glGenTextures(1, &model.textureIds[slot]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, model.textureIds[slot]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, baked.width, baked.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          baked.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (look.transformsTexture) {
        // A tiled map is mostly drawn smaller than it is: its mipmaps keep fine lines (bricks,
        // tiles) from breaking up or vanishing between the sampled texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(look.wrapU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(look.wrapV));
    if (look.wrapU == MapWrap::ClampToColour) {
        // A decal: around the one copy of the map, the material's own colour.
        const GLfloat border[4] = {look.diffuse[0], look.diffuse[1], look.diffuse[2], look.diffuse[3]};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

#endif

void clearTextureSlots(Model& model) {
    for (uint32_t& id : model.textureIds) {
        id = 0;
    }
}

}  // namespace

void uploadPlainTextures(Model& model, const std::string& directory, uint64_t pixelBudget, uint64_t perTexture,
                         const TextureFailure& failed) {
    clearTextureSlots(model);
#if V3DS_HAVE_TEXTURE_FILES
    PixelBudget budget(pixelBudget);
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[size_t(i)];
        if (material.bitmapFile[0] == '\0') {
            continue;
        }
        TextureImage image;
        std::string path;
        std::string error;
        if (decodeBudgeted(directory, material.bitmapFile, budget, perTexture, image, path, error)) {
            uploadTextureImage(model.textureIds, i, image.width, image.height, image.rgb.data());
        } else {
            failed(i, material.bitmapFile, error);
        }
    }
#else
    (void)model;
    (void)directory;
    (void)pixelBudget;
    (void)perTexture;
    (void)failed;
#endif
}

void uploadMaterialTextures(Model& model, MaterialDrawing& drawing, const std::string& directory,
                            uint64_t pixelBudget, uint64_t perTexture, const TextureFailure& failed) {
    clearTextureSlots(model);
#if V3DS_HAVE_TEXTURE_FILES
    PixelBudget budget(pixelBudget);
    for (int32_t i = 0; i < model.materialCount && i < TEXTURE_SLOTS; ++i) {
        const Material& material = model.materials[size_t(i)];
        const MaterialDetails* details = materialDetailsOf(model, i);
        const char* opacityName = details && details->opacityMap.present ? details->opacityMap.name : "";
        if (material.bitmapFile[0] == '\0' && opacityName[0] == '\0') {
            continue;
        }
        MaterialLook& look = drawing.looks[size_t(i)];
        Picture colour;
        std::string error;
        const bool hasColour = material.bitmapFile[0] != '\0';
        if (hasColour && !decodePicture(directory, material.bitmapFile, budget, perTexture, colour, error)) {
            failed(i, material.bitmapFile, error);
            continue;
        }
        Picture opacity;
        std::vector<uint8_t> alpha = colour.alpha;
        if (opacityName[0] != '\0') {
            if (decodePicture(directory, opacityName, budget, perTexture, opacity, error)) {
                if (!hasColour) {
                    colour.width = opacity.width;
                    colour.height = opacity.height;
                    colour.rgb.assign(size_t(opacity.width) * size_t(opacity.height) * 3, 255);
                    drawing.opacityOnly[size_t(i)] = 1;
                }
                // The opacity map's grey (or its alpha, when the map says so) at the
                // texture's size; the texture's own alpha multiplies in.
                std::vector<uint8_t> rgba;
                const bool hasAlpha = !opacity.alpha.empty();
                rgba.reserve(size_t(opacity.width) * size_t(opacity.height) * (hasAlpha ? 4 : 3));
                for (size_t p = 0; p < size_t(opacity.width) * size_t(opacity.height); ++p) {
                    rgba.insert(rgba.end(), &opacity.rgb[3 * p], &opacity.rgb[3 * p] + 3);
                    if (hasAlpha) rgba.push_back(opacity.alpha[p]);
                }
                const bool alphaSource = (details->opacityMap.tiling & MAP_ALPHA_SOURCE) != 0;
                std::vector<uint8_t> values = opacityAtSize(opacity.width, opacity.height, rgba.data(), hasAlpha,
                                                            alphaSource, colour.width, colour.height);
                if (alpha.empty()) {
                    alpha = std::move(values);
                } else {
                    for (size_t p = 0; p < alpha.size(); ++p) alpha[p] = uint8_t((alpha[p] * values[p] + 127) / 255);
                }
            } else {
                failed(i, opacityName, error);
                if (!hasColour) continue;
            }
        }
        if (drawing.opacityOnly[size_t(i)]) {
            // The white stand-in is not to be tinted or inverted.
            look.texturePercent = 1.0f;
            look.negative = false;
        }
        BakedTexture baked;
        bakeTexture(look, colour.width, colour.height, colour.rgb.data(), alpha.empty() ? nullptr : alpha.data(), baked);
        drawing.textureAlpha[size_t(i)] = baked.alpha;
        const bool plain = alpha.empty() && baked.alpha == AlphaKind::Opaque && look.texturePercent == 1.0f &&
                           !look.negative;
        upload(model, i, look, baked, plain, colour);
    }
#else
    (void)model;
    (void)drawing;
    (void)directory;
    (void)pixelBudget;
    (void)perTexture;
    (void)failed;
#endif
}
