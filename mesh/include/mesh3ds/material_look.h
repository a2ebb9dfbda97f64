// SPDX-License-Identifier: MIT
// How a material is drawn, worked out from what the import kept (Material and, when kept,
// MaterialDetails) without GL: colours and opacity, highlight, glow, sides, the texture's
// placement and wrapping, and the texture's pixels blended with the material colour as
// the map says. The viewer's file mode and the snapshot tool's model pictures apply it.
#pragma once

#include <cstdint>
#include <vector>

#include "import3ds/material_details.h"
#include "import3ds/model.h"

enum class MapWrap { Repeat, Mirror, ClampToEdge, ClampToColour };

// How the pixels of a material's texture cover: opaque, only fully clear or fully solid
// (drawn with an alpha test, in the opaque pass), or partly see-through (blended).
enum class AlphaKind { Opaque, CutOut, Blended };

struct MaterialLook {
    float diffuse[4] = {1, 1, 1, 1};   // the material colour; alpha is its opacity
    float specular[4] = {0, 0, 0, 1};  // the highlight's colour times its strength
    float emission[4] = {0, 0, 0, 1};  // self-illumination: the colour times its percentage
    float shininess = 0;               // the highlight's exponent, 0..128
    bool twoSided = true;              // both sides drawn; false: back faces culled
    bool transformsTexture = false;    // textureMatrix differs from the identity
    float textureMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    MapWrap wrapU = MapWrap::Repeat;
    MapWrap wrapV = MapWrap::Repeat;
    float texturePercent = 1;          // 0..1: how much of the colour the texture gives
    bool negative = false;             // the texture's colours inverted
    bool opacityFromTexture = false;   // the texture map's own alpha is its opacity
};

// The highlight today's pictures give every material: used where a file says nothing of
// the material's highlight, so such materials keep their look. It is the neutral light's
// faint white highlight (neutral_light.cpp), expressed for a key light of full strength.
constexpr float DEFAULT_SPECULAR = 0.12f * 0.12f;
constexpr float DEFAULT_SHININESS = 24.0f;

// The look of material `index` of `model` (-1 or out of range: white, opaque). Without
// details: the diffuse colour, opaque, the default highlight, two-sided, the texture as
// stored. With them: the specular colour times the strength (the default highlight when
// the block gives neither colour nor shininess), exponent shininess x 1.28, opacity
// 1 - transparency, emission the diffuse colour times self-illumination, and the texture
// map's placement, wrapping and percentage. `cullOneSided`: a material that is not
// two-sided is culled (the caller decides when a file says so; see fileSaysSides).
MaterialLook materialLook(const import3ds::Model& model, int32_t index, bool cullOneSided);

// True when one material of the model is marked two-sided: the file then tells its
// one-sided materials apart, and those are culled. Files that never mark one keep both
// sides of every face, as before.
bool fileSaysSides(const import3ds::Model& model);

// The map's placement as a texture matrix (column-major, for glLoadMatrixf): the stored
// (u, v) turned by `rotation` degrees about (0.5, 0.5), then scaled and offset. False when
// it is the identity.
bool mapTextureMatrix(const import3ds::MapDetails& map, float (&matrix)[16]);

// Where (u, v) lands under the matrix (tests and the CPU-side checks).
void applyTextureMatrix(const float (&matrix)[16], float u, float v, float& outU, float& outV);

// A material's texture made ready to upload: RGBA pixels (bottom row first, as
// TextureImage), the texture's colours blended with the material colour by the
// percentage, inverted when negative, alpha from `alpha` (the texture's own, or an
// opacity map's, or 255) times the material's opacity.
struct BakedTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    AlphaKind alpha = AlphaKind::Opaque;
};

// `rgb` is width x height x 3 bytes; `alpha`, when given, width x height bytes.
void bakeTexture(const MaterialLook& look, int width, int height, const uint8_t* rgb, const uint8_t* alpha,
                 BakedTexture& out);

// An opacity map's values at a texture's size: the map's pixels (mapWidth x mapHeight,
// RGB, or RGBA with `hasAlpha`) sampled nearest at width x height, as alpha bytes: the
// alpha channel when `alphaSource` and the map has one, else the pixels' luminance.
std::vector<uint8_t> opacityAtSize(int mapWidth, int mapHeight, const uint8_t* pixels, bool hasAlpha,
                                   bool alphaSource, int width, int height);

// Alpha values only 0 and 255: a cut-out; any other value: blended.
AlphaKind classifyAlpha(const uint8_t* rgba, size_t pixels);
