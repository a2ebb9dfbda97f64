// SPDX-License-Identifier: MIT
#include "material_look.h"

#include <cmath>

// Turns a model material into a look that holds its colour both as display values and in linear
// form. materialLook scales the stored components to 0..1, passes them through linearFromSrgb for
// the base colour, takes the roughness of shininess 0, and whitens the base colour when a texture
// was found.
float linearFromSrgb(float value) {
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float roughnessFromShininess(float shininess) {
    const float s = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess);
    // Shininess s as a Phong exponent n = 2^(10 s), its Beckmann slope sqrt(2 / (n + 2)), and
    // glTF's perceptual roughness, the slope's square root.
    const float n = std::exp2(10.0f * s);
    // s = 0 gives n = 1 and about 0.904; s = 1 gives n = 1024 and about 0.21.
    return std::sqrt(std::sqrt(2.0f / (n + 2.0f)));
}

MaterialLook materialLook(const Model& model, int32_t index, const MaterialTextures& textures) {
    MaterialLook look;
    // An index outside the materials, such as -1 for none, gets the default look.
    if (index < 0 || static_cast<size_t>(index) >= model.materials.size()) return look;
    const Material& material = model.materials[static_cast<size_t>(index)];
    look.name = material.name;
    for (int c = 0; c < 3; ++c) {
        look.diffuse[c] = static_cast<float>(material.color[c]) / 255.0f;
        look.baseColor[c] = linearFromSrgb(look.diffuse[c]);
    }
    look.roughness = roughnessFromShininess(0.0f);
    if (static_cast<size_t>(index) < textures.imageOf.size()) look.image = textures.imageOf[static_cast<size_t>(index)];
    if (look.image >= 0) {
        for (int c = 0; c < 3; ++c) look.baseColor[c] = 1.0f;
    }
    return look;
}
