// SPDX-License-Identifier: MIT
#include "mesh3ds/material_look.h"

#include <cmath>
#include <cstring>

using namespace import3ds;

namespace {

// Turns a material's stored colours, percentages and map flags into plain drawing values, then
// applies them to texture pixels on the CPU. materialLook gathers one MaterialLook, taking its
// matrix and wrapping from the texture map. bakeTexture then reads that look's colour, opacity,
// percentage and negative flag for each texel, so the look must be worked out first. opacityAtSize
// yields one byte per texel in the row order bakeTexture expects of its alpha input. The functions
// share no state.
const double PI = 3.14159265358979323846;

// The order of the tests is the precedence: a map with both the decal and the no-tiling bit gets
// ClampToColour, and the mirror bit counts only when neither is set.
MapWrap wrapOf(const MapDetails& map) {
    if (map.tiling & MAP_DECAL) return MapWrap::ClampToColour;
    if (map.tiling & MAP_NO_TILING) return MapWrap::ClampToEdge;
    if (map.tiling & MAP_MIRROR) return MapWrap::Mirror;
    return MapWrap::Repeat;
}

// Texel 200 with colour 0.5 at 0.25 gives 50 + 95.625, rounded to 146. The clamp comes before the
// cast, so a percentage outside 0..1 cannot wrap the byte.
uint8_t mix(uint8_t texel, float colour, float percent, bool negative) {
    const float t = negative ? 255.0f - texel : float(texel);
    const float value = t * percent + colour * 255.0f * (1.0f - percent);
    return static_cast<uint8_t>(std::lround(value < 0 ? 0 : value > 255 ? 255 : value));
}

}  // namespace

bool fileSaysSides(const Model& model) {
    for (int32_t i = 0; i < model.materialCount; ++i) {
        const MaterialDetails* d = materialDetailsOf(model, i);
        if (d && d->twoSided) return true;
    }
    return false;
}

bool mapTextureMatrix(const MapDetails& map, float (&m)[16]) {
    // t' = S * (R * (t - c) + c) + o, with c = (0.5, 0.5).
    const double a = map.rotation * PI / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    const double su = map.uScale, sv = map.vScale;
    const double r00 = cs, r01 = -sn, r10 = sn, r11 = cs;
    // What turning about the centre adds to a turn about the origin: c - R * c. At 90 degrees this
    // is (1, 0), so (u, v) goes to (1 - v, u) and (0.5, 0.5) stays put.
    const double cu = 0.5 - (r00 * 0.5 + r01 * 0.5), cv = 0.5 - (r10 * 0.5 + r11 * 0.5);
    std::memset(m, 0, sizeof m);
    m[0] = float(su * r00);
    m[1] = float(sv * r10);
    m[4] = float(su * r01);
    m[5] = float(sv * r11);
    m[10] = 1;
    // The centre's shift is scaled with the coordinates, the map's offset is not: at scale 2 and
    // offset 0.25 without a turn, u = 0.5 lands on 1.25.
    m[12] = float(su * cu + map.uOffset);
    m[13] = float(sv * cv + map.vOffset);
    m[15] = 1;
    // By value: -0 (a turn of 0 degrees) is the identity's 0.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        if (m[i] != identity[i]) return true;
    return false;
}

void applyTextureMatrix(const float (&m)[16], float u, float v, float& outU, float& outV) {
    outU = m[0] * u + m[4] * v + m[12];
    outV = m[1] * u + m[5] * v + m[13];
}

MaterialLook materialLook(const Model& model, int32_t index, bool cullOneSided) {
    MaterialLook look;
    // Set before the early returns, so a material without a record, or no material at all, still
    // has the default highlight.
    look.specular[0] = look.specular[1] = look.specular[2] = DEFAULT_SPECULAR;
    look.shininess = DEFAULT_SHININESS;
    if (index < 0 || index >= model.materialCount) return look;
    const Material& material = model.materials[static_cast<size_t>(index)];
    for (int k = 0; k < 3; ++k) look.diffuse[k] = material.color[k] / 255.0f;
    const MaterialDetails* d = materialDetailsOf(model, index);
    if (!d) return look;
    // The record has the float form's true value where the Material has its first bytes.
    if (d->seen & SEEN_DIFFUSE)
        for (int k = 0; k < 3; ++k) look.diffuse[k] = d->diffuse[k] / 255.0f;

    // Any one of the three replaces the default highlight's colour: shininess 50 alone gives full
    // white with exponent 64.
    if (d->seen & (SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH)) {
        // Without a strength chunk the colour counts whole; without a colour, white.
        const float strength = (d->seen & SEEN_SHININESS_STRENGTH) ? d->shininessStrength / 100.0f : 1.0f;
        for (int k = 0; k < 3; ++k) {
            const float colour = (d->seen & SEEN_SPECULAR) ? d->specular[k] / 255.0f : 1.0f;
            look.specular[k] = colour * strength;
        }
        // 3DS shininess 100 is a pin-point; 0 the broadest highlight, which GL's exponent 0
        // would spread over the whole lit side.
        const float exponent = d->shininess * 1.28f;
        look.shininess = (d->seen & SEEN_SHININESS) ? (exponent < 1.0f ? 1.0f : exponent) : DEFAULT_SHININESS;
    }
    look.diffuse[3] = 1.0f - d->transparency / 100.0f;
    // Uses the diffuse colour after the record has replaced it, so this must stay below that step.
    for (int k = 0; k < 3; ++k) look.emission[k] = look.diffuse[k] * d->selfIllumination / 100.0f;
    look.twoSided = d->twoSided || !cullOneSided;

    const MapDetails& map = d->textureMap;
    // Without a map the look keeps its initial identity matrix, repeat wrapping and full
    // percentage.
    if (map.present) {
        look.transformsTexture = mapTextureMatrix(map, look.textureMatrix);
        look.wrapU = look.wrapV = wrapOf(map);
        look.texturePercent = map.percent / 100.0f;
        look.negative = (map.tiling & MAP_NEGATIVE) != 0;
        look.opacityFromTexture = (map.tiling & MAP_ALPHA_SOURCE) != 0;
    }
    return look;
}

void bakeTexture(const MaterialLook& look, int width, int height, const uint8_t* rgb, const uint8_t* alpha,
                 BakedTexture& out) {
    // A negative size counts as 0 here; cast directly to size_t it would become a huge count.
    const size_t pixels = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    out.width = width;
    out.height = height;
    out.rgba.resize(4 * pixels);
    const float opacity = look.diffuse[3];
    for (size_t i = 0; i < pixels; ++i) {
        for (int k = 0; k < 3; ++k)
            out.rgba[4 * i + size_t(k)] = mix(rgb[3 * i + size_t(k)], look.diffuse[k], look.texturePercent, look.negative);
        const float a = (alpha ? alpha[i] : 255) * opacity;
        out.rgba[4 * i + 3] = static_cast<uint8_t>(std::lround(a));
    }
    // Classified after the material's opacity is multiplied in, so a solid texture on a
    // half-transparent material comes out Blended.
    out.alpha = classifyAlpha(out.rgba.data(), pixels);
}

std::vector<uint8_t> opacityAtSize(int mapWidth, int mapHeight, const uint8_t* pixels, bool hasAlpha,
                                   bool alphaSource, int width, int height) {
    // Starts solid, so a map without pixels hides nothing.
    std::vector<uint8_t> out(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0), 255);
    if (mapWidth <= 0 || mapHeight <= 0) return out;
    const size_t stride = hasAlpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        // The product is taken in 64 bits so large sizes cannot overflow. As y is below height,
        // the result stays below mapHeight: row 5 of 8 reads row 2 of a 4-row map.
        const int sy = int(int64_t(y) * mapHeight / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(int64_t(x) * mapWidth / width);
            const uint8_t* p = pixels + stride * (size_t(sy) * size_t(mapWidth) + size_t(sx));
            uint8_t value;
            if (alphaSource && hasAlpha) {
                value = p[3];
            } else {
                // The weights add up to 1000 and the 500 rounds to nearest, so white gives exactly
                // 255.
                value = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
            }
            out[size_t(y) * size_t(width) + size_t(x)] = value;
        }
    }
    return out;
}

AlphaKind classifyAlpha(const uint8_t* rgba, size_t pixels) {
    bool clear = false;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t a = rgba[4 * i + 3];
        // One in-between value settles the answer; zero pixels fall through to Opaque.
        if (a != 0 && a != 255) return AlphaKind::Blended;
        clear = clear || a == 0;
    }
    return clear ? AlphaKind::CutOut : AlphaKind::Opaque;
}
