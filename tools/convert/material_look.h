// SPDX-License-Identifier: MIT
// What a 3DS material becomes in the writers: glTF's metallic-roughness values and the
// OBJ/MTL colours, from the model's material and its texture. No GL.
#pragma once

#include <cstdint>
#include <string>

#include "import3ds/model.h"
#include "texture_export.h"

struct MaterialLook {
    std::string name;
    float diffuse[3] = {0.8f, 0.8f, 0.8f};  // the file's colour, 0..1, as authored (sRGB)
    float baseColor[4] = {1, 1, 1, 1};      // glTF's linear base colour factor
    int32_t image = -1;                     // into MaterialTextures::images, -1 for none
    float roughness = 0.9f;
    float metallic = 0.0f;
};

// glTF's base colour factor is linear; 3DS colours are display values. The sRGB curve.
float linearFromSrgb(float value);

// The roughness of a 3DS shininess in 0..1 (the curve is in docs/decisions.md).
float roughnessFromShininess(float shininess);

// The look of material `index` of the model. A texture replaces the diffuse colour as the
// base colour (a white factor): 3DS renderers show the map's own colours, not the map
// darkened by the colour the material also stores.
MaterialLook materialLook(const Model& model, int32_t index, const MaterialTextures& textures);
