// SPDX-License-Identifier: MIT
// What the import keeps of each material beyond its name, diffuse colour and bitmap when
// asked to (ModelImporter::setKeepMaterialDetails): the other colours, the percentages,
// the flags and, for the texture, opacity and specular maps, the map's name, strength,
// tiling flags and placement. Model::materialDetails holds one record per material, in
// the order of Model::materials; the default import leaves it null.
#pragma once

#include "import3ds/export.h"

#include <cstdint>

#include "import3ds/color_chunks.h"
#include "import3ds/model.h"

// Material block chunks (nested in MATERIAL_BLOCK). Colours hold colour sub-chunks, the
// percentages a percent sub-chunk; the flags have no payload.
constexpr uint16_t LINEAR_COLOR_24 = 0x0012;     // the same colour without gamma, bytes
constexpr uint16_t LINEAR_COLOR_FLOAT = 0x0013;  // the same colour without gamma, floats
constexpr uint16_t PERCENT_INT = 0x0030;         // s16, 0..100
constexpr uint16_t PERCENT_FLOAT = 0x0031;       // float, 0..100
constexpr uint16_t AMBIENT_COLOR = 0xA010;
constexpr uint16_t SPECULAR_COLOR = 0xA030;
constexpr uint16_t SHININESS = 0xA040;
constexpr uint16_t SHININESS_STRENGTH = 0xA041;
constexpr uint16_t TRANSPARENCY = 0xA050;
constexpr uint16_t TRANSPARENCY_FALLOFF = 0xA052;
constexpr uint16_t TWO_SIDED = 0xA081;
constexpr uint16_t SELF_ILLUMINATION = 0xA084;
constexpr uint16_t WIRE = 0xA085;
constexpr uint16_t WIRE_SIZE = 0xA087;           // float, in pixels
constexpr uint16_t SHADING = 0xA100;             // u16: 0 wire, 1 flat, 2 Gouraud, 3 Phong, 4 metal
constexpr uint16_t SPECULAR_MAP = 0xA204;
constexpr uint16_t OPACITY_MAP = 0xA210;
// Map chunks (nested in TEXTURE_MAP, SPECULAR_MAP, OPACITY_MAP), besides MAP_FILE_NAME and
// a percent sub-chunk for the map's strength.
constexpr uint16_t MAP_TILING = 0xA351;          // u16 flag word, MAP_* below
constexpr uint16_t MAP_U_SCALE = 0xA354;         // float
constexpr uint16_t MAP_V_SCALE = 0xA356;         // float
constexpr uint16_t MAP_U_OFFSET = 0xA358;        // float
constexpr uint16_t MAP_V_OFFSET = 0xA35A;        // float
constexpr uint16_t MAP_ROTATION = 0xA35C;        // float, degrees

// Bits of the tiling flag word.
constexpr uint16_t MAP_DECAL = 0x0001;         // drawn once, the material colour around it
constexpr uint16_t MAP_MIRROR = 0x0002;        // every other tile mirrored
constexpr uint16_t MAP_NEGATIVE = 0x0008;      // the map's colours inverted
constexpr uint16_t MAP_NO_TILING = 0x0010;     // drawn once, its edge colour around it
constexpr uint16_t MAP_SUMMED_AREA = 0x0020;   // summed-area filtering
constexpr uint16_t MAP_ALPHA_SOURCE = 0x0040;  // the map's alpha channel is its value

// Placement: a stored texture coordinate (u, v) is turned by `rotation` about the map's
// centre (0.5, 0.5), then drawn at (uScale * u + uOffset, vScale * v + vOffset). A scale
// of 4 repeats the map four times; a negative scale mirrors it; an offset of 0.5 moves it
// by half a tile.
struct MapDetails {
    bool present = false;            // the material has this map chunk
    char name[NAME_SIZE] = {};       // NUL-terminated bitmap file name; empty when none
    float percent = 100.0f;          // how much of the colour the map gives, 0..100
    uint16_t tiling = 0;             // MAP_* flags
    float uScale = 1.0f;
    float vScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float rotation = 0.0f;           // degrees, counter-clockwise
};

// Bits of MaterialDetails::seen: which chunks the block had.
constexpr uint32_t SEEN_AMBIENT = 1u << 0;
constexpr uint32_t SEEN_DIFFUSE = 1u << 1;
constexpr uint32_t SEEN_SPECULAR = 1u << 2;
constexpr uint32_t SEEN_SHININESS = 1u << 3;
constexpr uint32_t SEEN_SHININESS_STRENGTH = 1u << 4;
constexpr uint32_t SEEN_TRANSPARENCY = 1u << 5;
constexpr uint32_t SEEN_SELF_ILLUMINATION = 1u << 6;
constexpr uint32_t SEEN_SHADING = 1u << 7;

// Fields a block does not give keep the values below.
struct MaterialDetails {
    uint32_t seen = 0;                 // SEEN_* bits
    uint8_t ambient[3] = {0, 0, 0};    // colours 0..255; float forms are scaled and rounded
    uint8_t diffuse[3] = {0, 0, 0};
    uint8_t specular[3] = {0, 0, 0};
    float shininess = 0.0f;            // percentages, 0..100
    float shininessStrength = 0.0f;
    float transparency = 0.0f;         // 0 opaque, 100 invisible
    float transparencyFalloff = 0.0f;
    float selfIllumination = 0.0f;
    bool twoSided = false;
    bool wire = false;
    float wireSize = 1.0f;             // pixels, at least 0
    uint16_t shading = 3;              // SHADING's value; Phong when the block gives none
    MapDetails textureMap;
    MapDetails opacityMap;
    MapDetails specularMap;
};

// The records of a model's materials, made with new (std::nothrow) and released by
// freeModelArrays (freeMaterialDetails).
struct MaterialDetailList {
    int32_t count = 0;     // 0 or Model::materialCount once safe
    int32_t capacity = 0;  // entries allocated in records
    MaterialDetails* records = nullptr;
};

// The details of material `index`, or null when the model has none for it.
inline const MaterialDetails* materialDetailsOf(const Model& model, int32_t index) {
    const MaterialDetailList* list = model.materialDetails;
    if (!list || index < 0 || index >= list->count) return nullptr;
    return &list->records[index];
}

// Releases the model's detail list and sets Model::materialDetails to null.
IMPORT3DS_API void freeMaterialDetails(Model& model);

// The rules the safety pass keeps: the list empty or one record per material, every
// percentage in 0..100, every scale, offset, angle and wire size finite (wire size at
// least 0), every name terminated.
IMPORT3DS_API bool materialDetailsSafe(const Model& model);
