// SPDX-License-Identifier: MIT
// Reading the material details the import keeps on request: colours in both forms,
// percentages in both forms, the flags, and the texture, opacity and specular maps.
//
// The default import skips every chunk read here whole. So that keeping details never
// changes what else is read, each reader consumes its chunk to the byte the default skip
// would, and the walks inside a chunk (walkBounded) never let a child run past it: a child
// that claims more than its parent holds is cut to the parent's end.
#include "import3ds/material_details.h"

#include <cmath>
#include <cstring>
#include <new>

#include "import3ds/chunk_ids.h"
#include "import3ds/little_endian.h"
#include "import3ds/model_importer.h"

namespace {

uint8_t colorByte(float value) {
    if (!(value > 0.0f)) return 0;  // NaN as well
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

float floatAt(const uint8_t* b) {
    const uint32_t bits = loadLe32(b);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A colour payload of `bytes` bytes into rgb; false when too short for its form.
bool colorFrom(uint16_t id, const uint8_t* payload, uint32_t bytes, uint8_t (&rgb)[3]) {
    if (id == COLOR_24 || id == LINEAR_COLOR_24) {
        if (bytes < 3) return false;
        std::memcpy(rgb, payload, 3);
        return true;
    }
    if (id == COLOR_FLOAT || id == LINEAR_COLOR_FLOAT) {
        if (bytes < 12) return false;
        for (int k = 0; k < 3; ++k) rgb[k] = colorByte(floatAt(payload + 4 * k));
        return true;
    }
    return false;
}

bool isLinear(uint16_t id) { return id == LINEAR_COLOR_24 || id == LINEAR_COLOR_FLOAT; }

}  // namespace

void freeMaterialDetails(Model& model) {
    MaterialDetailList* list = model.materialDetails;
    if (!list) return;
    delete[] list->records;
    delete list;
    model.materialDetails = nullptr;
}

bool ModelImporter::appendMaterialDetails(Model& model) {
    // One record per material, those of materials already in the model before this import
    // included, so that record i always belongs to material i.
    const int32_t wanted = model.materialCount;
    MaterialDetailList* list = model.materialDetails;
    const int32_t capacity = list ? list->capacity : 0;
    if (wanted > capacity) {
        int32_t grown = capacity > 0 ? 2 * capacity : 4;
        if (grown < wanted) grown = wanted;
        const uint64_t bytes = uint64_t{static_cast<uint32_t>(grown)} * sizeof(MaterialDetails) +
                               (list ? 0 : sizeof(MaterialDetailList));
        if (!admit(bytes)) return false;
        if (!list) list = model.materialDetails = new (std::nothrow) MaterialDetailList();
        auto* records = list ? new (std::nothrow) MaterialDetails[static_cast<size_t>(grown)] : nullptr;
        if (!records) {
            freeMaterialDetails(model);
            return true;
        }
        for (int32_t i = 0; i < list->count; ++i) records[i] = list->records[i];
        delete[] list->records;
        release(uint64_t{static_cast<uint32_t>(list->capacity)} * sizeof(MaterialDetails));
        list->records = records;
        list->capacity = grown;
    }
    while (list->count < wanted) list->records[list->count++] = MaterialDetails{};
    return true;
}

MaterialDetails* ModelImporter::lastMaterialDetails(Model& model) {
    MaterialDetailList* list = model.materialDetails;
    if (!list || list->count != model.materialCount || list->count == 0) return nullptr;
    return &list->records[list->count - 1];
}

template <typename Handler>
void ModelImporter::walkBounded(ChunkHeader& parent, Handler&& handle) {
    while (!ended_ && !halted_) {
        const uint32_t room = bytesLeft(parent);
        if (room < 6) break;
        ChunkHeader child;
        readHeader(child);
        if (child.length > room) child.length = room;
        handle(child);
        skipRest(child);
        addConsumed(parent, child.consumed);
    }
    skipRest(parent);
}

void ModelImporter::readDiffuseDetail(Material& material, MaterialDetails& details, ChunkHeader& chunk) {
    // What readDiffuse reads, byte for byte: the first sub-chunk, bounded by DIFFUSE_COLOR's
    // end, its first three bytes the material's colour. Here its form is known too, so a
    // float colour gives the details its true value.
    uint32_t room = bytesLeft(chunk);
    if (room < 6) {
        skipRest(chunk);
        return;
    }
    room -= 6;
    readHeader(*scratch);
    uint32_t payload = bytesLeft(*scratch);
    if (payload > room) payload = room;
    uint8_t bytes[12] = {};
    const uint32_t got = readBytes(*scratch, bytes, payload < 12 ? payload : 12);
    skipBytes(*scratch, payload - got);
    addConsumed(chunk, scratch->consumed);
    std::memcpy(material.color, bytes, got < 3 ? got : 3);
    if (colorFrom(scratch->id, bytes, got, details.diffuse)) details.seen |= SEEN_DIFFUSE;
}

bool ModelImporter::readMaterialDetail(MaterialDetails& details, ChunkHeader& chunk) {
    // Colour and percent chunks hold sub-chunks: the first of the gamma-corrected form
    // wins; a linear one counts only where no other is given.
    auto readColor = [&](uint8_t (&rgb)[3], uint32_t bit) {
        bool linearOnly = true;
        walkBounded(chunk, [&](ChunkHeader& sub) {
            uint8_t bytes[12] = {};
            const uint32_t got = readFixed(sub, bytes, sizeof bytes);
            const bool better = !(details.seen & bit) || (linearOnly && !isLinear(sub.id));
            if (better && colorFrom(sub.id, bytes, got, rgb)) {
                details.seen |= bit;
                linearOnly = isLinear(sub.id);
            }
        });
    };
    auto readPercent = [&](float& value, uint32_t bit) {
        bool found = false;
        walkBounded(chunk, [&](ChunkHeader& sub) {
            uint8_t bytes[4] = {};
            if (found || (sub.id != PERCENT_INT && sub.id != PERCENT_FLOAT)) return;
            const uint32_t got = readFixed(sub, bytes, sizeof bytes);
            if (sub.id == PERCENT_INT && got >= 2) value = static_cast<int16_t>(loadLe16(bytes));
            else if (sub.id == PERCENT_FLOAT && got >= 4) value = floatAt(bytes);
            else return;
            found = true;
            details.seen |= bit;
        });
    };
    auto readMap = [&](MapDetails& map) {
        map.present = true;
        walkBounded(chunk, [&](ChunkHeader& sub) {
            if (sub.id == MAP_FILE_NAME) {
                readString(sub, map.name);
                return;
            }
            readMapDetail(map, sub);
        });
    };
    switch (chunk.id) {
        case AMBIENT_COLOR: readColor(details.ambient, SEEN_AMBIENT); return true;
        case SPECULAR_COLOR: readColor(details.specular, SEEN_SPECULAR); return true;
        case SHININESS: readPercent(details.shininess, SEEN_SHININESS); return true;
        case SHININESS_STRENGTH: readPercent(details.shininessStrength, SEEN_SHININESS_STRENGTH); return true;
        case TRANSPARENCY: readPercent(details.transparency, SEEN_TRANSPARENCY); return true;
        case TRANSPARENCY_FALLOFF: readPercent(details.transparencyFalloff, 0); return true;
        case SELF_ILLUMINATION: readPercent(details.selfIllumination, SEEN_SELF_ILLUMINATION); return true;
        case TWO_SIDED: details.twoSided = true; skipRest(chunk); return true;
        case WIRE: details.wire = true; skipRest(chunk); return true;
        case WIRE_SIZE: {
            uint8_t bytes[4] = {};
            if (readFixed(chunk, bytes, sizeof bytes) == 4) details.wireSize = floatAt(bytes);
            return true;
        }
        case SHADING: {
            uint8_t bytes[2] = {};
            if (readFixed(chunk, bytes, sizeof bytes) == 2) {
                details.shading = static_cast<uint16_t>(loadLe16(bytes));
                details.seen |= SEEN_SHADING;
            }
            return true;
        }
        case OPACITY_MAP: readMap(details.opacityMap); return true;
        case SPECULAR_MAP: readMap(details.specularMap); return true;
        default: return false;
    }
}

bool ModelImporter::readMapDetail(MapDetails& map, ChunkHeader& chunk) {
    // The leaf chunks of a map; MAP_FILE_NAME is the caller's.
    uint8_t bytes[4] = {};
    float* field = nullptr;
    switch (chunk.id) {
        case PERCENT_INT:
            if (readFixed(chunk, bytes, 2) == 2) map.percent = static_cast<int16_t>(loadLe16(bytes));
            return true;
        case MAP_TILING:
            if (readFixed(chunk, bytes, 2) == 2) map.tiling = static_cast<uint16_t>(loadLe16(bytes));
            return true;
        case PERCENT_FLOAT: field = &map.percent; break;
        case MAP_U_SCALE: field = &map.uScale; break;
        case MAP_V_SCALE: field = &map.vScale; break;
        case MAP_U_OFFSET: field = &map.uOffset; break;
        case MAP_V_OFFSET: field = &map.vOffset; break;
        case MAP_ROTATION: field = &map.rotation; break;
        default: return false;
    }
    if (readFixed(chunk, bytes, 4) == 4) *field = floatAt(bytes);
    return true;
}
