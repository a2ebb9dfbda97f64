// SPDX-License-Identifier: MIT
#include "convert3ds/output_material.h"

#include <cmath>

#include "import3ds/material_details.h"

using namespace import3ds;

namespace {

// Turns an imported material into the look used for output: linear base colour, roughness, image,
// wrap mode, emission and texture placement, with notes of what was approximated or dropped.
// outputMaterial gathers these from the material's colour, its optional details and its exported
// image, using the two small converters for colour and shininess. The placement is a plain map of
// texture coordinates that apply evaluates; gltfTransformOf samples that map to restate it as a
// glTF texture transform and reports through `exact` whether it fits.
constexpr float PI = 3.14159265358979f;

std::string percentText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// Turns about the centre (0.5, 0.5) first, then scales and offsets, so the scale acts along the
// unrotated axes. With rotation 90, (1, 0.5) turns to (0.5, 1). The inputs are taken by value, so
// a caller may pass the same variables as outputs, as prepareObject does.
void UvPlacement::apply(float u, float v, float& pu, float& pv) const {
    float ru = u;
    float rv = v;
    if (rotation != 0.0f) {
        const float a = rotation * PI / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        ru = 0.5f + c * (u - 0.5f) - s * (v - 0.5f);
        rv = 0.5f + s * (u - 0.5f) + c * (v - 0.5f);
    }
    pu = uScale * ru + uOffset;
    pv = vScale * rv + vOffset;
}

GltfTextureTransform gltfTransformOf(const UvPlacement& placement) {
    // glTF's coordinates are (s, t) = (u, 1 - v). The placement seen in them is the affine map
    // g(s, t) = flip(placement(flip(s, t))): read it off at three points.
    auto g = [&](float s, float t, float& gs, float& gt) {
        float pu;
        float pv;
        placement.apply(s, 1.0f - t, pu, pv);
        gs = pu;
        gt = 1.0f - pv;
    };
    float b0, b1, x0, x1, y0, y1;
    // The image of the origin is the offset; taking it from the images of (1, 0) and (0, 1) leaves
    // the two columns of the linear part.
    g(0, 0, b0, b1);
    g(1, 0, x0, x1);
    g(0, 1, y0, y1);
    const float a00 = x0 - b0, a10 = x1 - b1;  // first column
    const float a01 = y0 - b0, a11 = y1 - b1;  // second column
    // KHR_texture_transform composes offset, rotation and scale as T * R * S with
    // R = [cos r, sin r; -sin r, cos r] (counter-clockwise as the image is seen, t pointing down).
    GltfTextureTransform out;
    out.offset[0] = b0;
    out.offset[1] = b1;
    // The second column of R * S is (sin r, cos r) times the second scale, so it alone gives the
    // angle, with that scale taken as not negative. A mirror then shows up as a negative first
    // scale.
    out.rotation = std::atan2(a01, a11);
    const float c = std::cos(out.rotation);
    const float s = std::sin(out.rotation);
    out.scale[1] = std::hypot(a01, a11);
    out.scale[0] = c * a00 - s * a10;
    const float r00 = c * out.scale[0], r10 = -s * out.scale[0];
    // The first column must be the one that angle and scale predict. Rotation 45 with scales 2 and
    // 1 gives a sheared map, which no T * R * S can hold, so `exact` is false; with equal scales
    // it fits.
    out.exact = std::fabs(r00 - a00) < 1e-5f && std::fabs(r10 - a10) < 1e-5f;
    return out;
}

// The sRGB curve for a channel in 0..1; 128 / 255 = 0.502 becomes about 0.216. Low values take the
// straight part, which also keeps a negative base away from pow.
float linearFromSrgb(float value) {
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

// Clamps the percentage to 0..100 first. 0 gives n = 1 and a roughness of about 0.90; 100 gives n
// = 1024 and about 0.21.
float roughnessFromShininess(float percent) {
    const float s = percent < 0.0f ? 0.0f : (percent > 100.0f ? 1.0f : percent / 100.0f);
    // Shininess s as a Phong exponent n = 2^(10 s), its Beckmann slope sqrt(2 / (n + 2)), and
    // glTF's perceptual roughness, the slope's square root.
    const float n = std::exp2(10.0f * s);
    return std::sqrt(std::sqrt(2.0f / (n + 2.0f)));
}

OutputMaterial outputMaterial(const Model& model, int32_t index, const MaterialTextures& textures) {
    OutputMaterial look;
    // An index that names no material, -1 included, yields the default look.
    if (index < 0 || static_cast<size_t>(index) >= model.materials.size()) return look;
    const Material& material = model.materials[static_cast<size_t>(index)];
    look.name = material.name;
    for (int c = 0; c < 3; ++c) {
        look.diffuse[c] = static_cast<float>(material.color[c]) / 255.0f;
        look.baseColor[c] = linearFromSrgb(look.diffuse[c]);
    }
    look.roughness = roughnessFromShininess(0.0f);
    if (static_cast<size_t>(index) < textures.imageOf.size()) look.image = textures.imageOf[static_cast<size_t>(index)];
    const MaterialDetails* details = materialDetailsOf(model, index);
    float percent = 100.0f;
    if (details != nullptr) {
        look.roughness = roughnessFromShininess(details->shininess);
        look.doubleSided = details->twoSided;
        if (details->transparency > 0.0f) {
            // Transparency is a percentage: 25 gives an alpha of 0.75 and turns blending on.
            look.baseColor[3] = 1.0f - details->transparency / 100.0f;
            look.blend = true;
        }
        const MapDetails& map = details->textureMap;
        percent = map.present ? map.percent : 100.0f;
        // Mirroring wins when several tiling flags are set, since one wrap mode has to serve both
        // axes.
        if (map.tiling & MAP_MIRROR) {
            look.wrapS = look.wrapT = WRAP_MIRRORED_REPEAT;
        } else if (map.tiling & (MAP_DECAL | MAP_NO_TILING)) {
            look.wrapS = look.wrapT = WRAP_CLAMP_TO_EDGE;
            if (map.tiling & MAP_DECAL) look.approximated.push_back("decal map: its edge colour, not the material's, around it");
        }
        if (map.tiling & MAP_NEGATIVE) look.dropped.push_back("negative (inverted) map");
        look.placement.uScale = map.uScale;
        look.placement.vScale = map.vScale;
        look.placement.uOffset = map.uOffset;
        look.placement.vOffset = map.vOffset;
        look.placement.rotation = map.rotation;
        if (details->opacityMap.present) look.dropped.push_back("opacity map \"" + std::string(details->opacityMap.name) + "\"");
        if (details->specularMap.present) look.dropped.push_back("specular map \"" + std::string(details->specularMap.name) + "\"");
        if (details->selfIllumination > 0.0f) {
            const float s = details->selfIllumination / 100.0f;
            // This reads the base colour before the map's percentage lightens it further down, so
            // the order of the two steps matters.
            for (int c = 0; c < 3; ++c) look.emissive[c] = s * (look.image >= 0 ? 1.0f : look.baseColor[c]);
        }
        if (details->wire) look.dropped.push_back("wire-frame drawing");
    }
    if (look.image >= 0) {
        const ExportedImage::Alpha alpha = textures.images[static_cast<size_t>(look.image)].alpha;
        look.blend = look.blend || alpha == ExportedImage::Alpha::Blend;
        // Blending wins over masking: a transparent material with a mask image stays blended.
        look.mask = !look.blend && alpha == ExportedImage::Alpha::Mask;
        const float p = percent < 0.0f ? 0.0f : (percent > 100.0f ? 1.0f : percent / 100.0f);
        // The base colour becomes a factor on the map: white at 100 percent, and at 60 percent a
        // channel of 0.5 becomes 0.6 + 0.4 * 0.5 = 0.8. Alpha is left alone.
        for (int c = 0; c < 3; ++c) look.baseColor[c] = p + (1.0f - p) * look.baseColor[c];
        if (p < 1.0f) {
            look.approximated.push_back("map at " + percentText(percent) +
                                        "%: the map times a lighter colour, not the map mixed with the colour");
        }
    }
    return look;
}
