// SPDX-License-Identifier: MIT
#include "material_details_safety.h"

#include <cmath>
#include <cstring>

#include "import3ds/material_details.h"

namespace {

// Brings the kept material details into fixed ranges and tests for those same ranges.
// makeMaterialDetailsSafe corrects single values in place but drops a list whose shape is wrong,
// and materialDetailsSafe is the read-only test that a corrected list passes. The two share their
// limits, so a change to one needs the same change in the other.
float percentInRange(float value) {
    if (!(value > 0.0f)) return 0.0f;  // NaN as well
    // 42.5 stays as it is, while 130 and infinity become 100.
    return value < 100.0f ? value : 100.0f;
}

// NaN fails both comparisons and so is refused.
bool percentSafe(float value) { return value >= 0.0f && value <= 100.0f; }

float finiteOr(float value, float neutral) { return std::isfinite(value) ? value : neutral; }

bool terminated(const char (&field)[NAME_SIZE]) { return std::memchr(field, 0, NAME_SIZE) != nullptr; }

void makeMapSafe(MapDetails& map) {
    // Only a name that fills the whole field loses a character.
    map.name[NAME_SIZE - 1] = '\0';
    map.percent = percentInRange(map.percent);
    // The neutral values leave a texture unchanged: scale 1, offset and rotation 0.
    map.uScale = finiteOr(map.uScale, 1.0f);
    map.vScale = finiteOr(map.vScale, 1.0f);
    map.uOffset = finiteOr(map.uOffset, 0.0f);
    map.vOffset = finiteOr(map.vOffset, 0.0f);
    map.rotation = finiteOr(map.rotation, 0.0f);
}

bool mapSafe(const MapDetails& map) {
    return terminated(map.name) && percentSafe(map.percent) && std::isfinite(map.uScale) &&
           std::isfinite(map.vScale) && std::isfinite(map.uOffset) && std::isfinite(map.vOffset) &&
           std::isfinite(map.rotation);
}

}  // namespace

void makeMaterialDetailsSafe(Model& model) {
    MaterialDetailList* list = model.materialDetails;
    if (!list) return;
    // Record i belongs to material i, so a list of another length cannot be matched up and goes as
    // a whole; having no list is valid.
    if (list->count != model.materialCount || list->count > list->capacity || !list->records) {
        freeMaterialDetails(model);
        return;
    }
    for (int32_t i = 0; i < list->count; ++i) {
        MaterialDetails& d = list->records[i];
        d.shininess = percentInRange(d.shininess);
        d.shininessStrength = percentInRange(d.shininessStrength);
        d.transparency = percentInRange(d.transparency);
        d.transparencyFalloff = percentInRange(d.transparencyFalloff);
        d.selfIllumination = percentInRange(d.selfIllumination);
        // Zero is kept; negative, NaN and infinite sizes become 1.
        if (!(d.wireSize >= 0.0f) || !std::isfinite(d.wireSize)) d.wireSize = 1.0f;
        makeMapSafe(d.textureMap);
        makeMapSafe(d.opacityMap);
        makeMapSafe(d.specularMap);
    }
}

bool materialDetailsSafe(const Model& model) {
    const MaterialDetailList* list = model.materialDetails;
    if (!list) return true;
    // Unlike the repair, this accepts an empty list without records.
    if (list->count != model.materialCount || list->count > list->capacity || (list->count > 0 && !list->records))
        return false;
    for (int32_t i = 0; i < list->count; ++i) {
        const MaterialDetails& d = list->records[i];
        if (!percentSafe(d.shininess) || !percentSafe(d.shininessStrength) || !percentSafe(d.transparency) ||
            !percentSafe(d.transparencyFalloff) || !percentSafe(d.selfIllumination))
            return false;
        if (!(d.wireSize >= 0.0f) || !std::isfinite(d.wireSize)) return false;
        if (!mapSafe(d.textureMap) || !mapSafe(d.opacityMap) || !mapSafe(d.specularMap)) return false;
    }
    return true;
}
