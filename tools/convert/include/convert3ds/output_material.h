// SPDX-License-Identifier: MIT
// What a 3DS material becomes in the writers: glTF's metallic-roughness values and the
// OBJ/MTL colours, from the model's material, its details when the import kept them
// (import3ds/material_details.h) and its texture. No GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import3ds/model.h"
#include "convert3ds/texture_export.h"

// glTF sampler wrap modes.
constexpr int WRAP_REPEAT = 10497;
constexpr int WRAP_MIRRORED_REPEAT = 33648;
constexpr int WRAP_CLAMP_TO_EDGE = 33071;

// A map's placement as the file gives it: a stored coordinate (u, v) turned by `rotation`
// degrees about (0.5, 0.5), then scaled and offset.
struct UvPlacement {
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotation = 0.0f;
    bool identity() const {
        return uScale == 1.0f && vScale == 1.0f && uOffset == 0.0f && vOffset == 0.0f && rotation == 0.0f;
    }
    // (u, v) placed, in the file's texture space (t from the image's bottom).
    void apply(float u, float v, float& pu, float& pv) const;
};

// The same placement as glTF's KHR_texture_transform on glTF's coordinates (t from the
// image's top): offset, rotation (radians) and scale. `exact` is false when the placement
// cannot be written in that form (a turn with unequal scales becomes a shear there).
struct GltfTextureTransform {
    float offset[2] = {0, 0};
    float rotation = 0.0f;
    float scale[2] = {1, 1};
    bool exact = true;
};
GltfTextureTransform gltfTransformOf(const UvPlacement& placement);

struct OutputMaterial {
    std::string name;
    float diffuse[3] = {0.8f, 0.8f, 0.8f};  // the file's colour, 0..1, as authored (sRGB)
    float baseColor[4] = {1, 1, 1, 1};      // glTF's linear base colour factor and alpha
    float emissive[3] = {0, 0, 0};          // linear
    int32_t image = -1;                     // into MaterialTextures::images, -1 for none
    float roughness = 0.9f;
    float metallic = 0.0f;
    bool blend = false;                     // alpha below 1 or a map with partial alpha: glTF's BLEND mode
    bool mask = false;                      // a map whose pixels are clear or opaque: glTF's MASK mode
    bool doubleSided = false;
    int wrapS = WRAP_REPEAT;
    int wrapT = WRAP_REPEAT;
    UvPlacement placement;                  // of the texture map
    std::vector<std::string> approximated;  // what the look holds only approximately
    std::vector<std::string> dropped;       // what the file gives that the look does not hold
};

// glTF's base colour factor is linear; 3DS colours are display values. The sRGB curve.
float linearFromSrgb(float value);

// The roughness of a 3DS shininess percentage, 0..100 (the curve is in docs/decisions.md).
float roughnessFromShininess(float percent);

// The look of material `index` of the model. A texture gives the base colour at its
// percentage: at 100 (the default) the map's own colours (a white factor), below that the
// factor is the mix of white and the diffuse colour by the percentage. 3DS renderers show
// the map's own colours, not the map darkened by the colour the material also stores.
OutputMaterial outputMaterial(const import3ds::Model& model, int32_t index, const MaterialTextures& textures);
