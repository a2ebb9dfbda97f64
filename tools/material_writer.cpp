// SPDX-License-Identifier: MIT
#include "writers3ds/chunk_writer.h"

#include "import3ds/material_details.h"

#include "import3ds/chunk_ids.h"

using namespace import3ds;

namespace {

// Writes one material as a MATERIAL_BLOCK chunk. writeMaterialBlock goes through the settings in a
// fixed order and leaves out those that are absent, while the helpers write colours, percentages,
// single floats and maps. floatForms is handed down to choose between float and integer subchunks.
// Begin and end calls must pair up, because the nesting places each value under its setting.
void color(ChunkWriter& w, uint16_t id, const uint8_t (&rgb)[3], bool asFloat) {
    w.begin(id);
    if (asFloat) {
        w.begin(COLOR_FLOAT);
        for (uint8_t c : rgb) w.f32(static_cast<float>(c) / 255.0f);
    } else {
        w.begin(COLOR_24);
        w.bytes(rgb, 3);
    }
    w.end();
    w.end();
}

void percent(ChunkWriter& w, uint16_t id, float value, bool asFloat) {
    w.begin(id);
    if (asFloat) {
        w.begin(PERCENT_FLOAT);
        w.f32(value);
    } else {
        w.begin(PERCENT_INT);
        // The fraction is dropped, so 49.9 becomes 49. Going through int16_t keeps negatives
        // defined: -5 is stored as 65531, the same 16 bits.
        w.u16(static_cast<uint16_t>(static_cast<int16_t>(value)));
    }
    w.end();
    w.end();
}

void floatChunk(ChunkWriter& w, uint16_t id, float value) {
    w.begin(id);
    w.f32(value);
    w.end();
}

// The name is a separate argument because a texture map may take it from the material's bitmapFile
// instead of from m.
void map(ChunkWriter& w, uint16_t id, const MapDetails& m, const std::string& name, bool asFloat) {
    w.begin(id);
    if (asFloat) {
        w.begin(PERCENT_FLOAT);
        w.f32(m.percent);
    } else {
        w.begin(PERCENT_INT);
        w.u16(static_cast<uint16_t>(static_cast<int16_t>(m.percent)));
    }
    w.end();
    w.begin(MAP_FILE_NAME);
    w.cstr(name);
    w.end();
    w.begin(MAP_TILING);
    w.u16(m.tiling);
    w.end();
    floatChunk(w, MAP_U_SCALE, m.uScale);
    floatChunk(w, MAP_V_SCALE, m.vScale);
    floatChunk(w, MAP_U_OFFSET, m.uOffset);
    floatChunk(w, MAP_V_OFFSET, m.vOffset);
    floatChunk(w, MAP_ROTATION, m.rotation);
    w.end();
}

}  // namespace

void writeMaterialBlock(ChunkWriter& w, const SceneMaterial& m) {
    const MaterialDetails& d = m.details;
    const bool f = m.floatForms;
    w.begin(MATERIAL_BLOCK);
    w.begin(MATERIAL_NAME);
    w.cstr(m.name);
    w.end();
    if (d.seen & SEEN_AMBIENT) color(w, AMBIENT_COLOR, d.ambient, f);
    // The default import reads the diffuse colour's bytes, so it is never in its float form.
    if (m.hasDiffuse) {
        w.begin(DIFFUSE_COLOR);
        w.begin(COLOR_24);
        w.bytes(m.rgb, 3);
        w.end();
        // Repeats the same bytes under a second id inside the diffuse chunk.
        if (m.secondColor) {
            w.begin(LINEAR_COLOR_24);
            w.bytes(m.rgb, 3);
            w.end();
        }
        w.end();
    }
    if (d.seen & SEEN_SPECULAR) color(w, SPECULAR_COLOR, d.specular, f);
    if (d.seen & SEEN_SHININESS) percent(w, SHININESS, d.shininess, f);
    if (d.seen & SEEN_SHININESS_STRENGTH) percent(w, SHININESS_STRENGTH, d.shininessStrength, f);
    if (d.seen & SEEN_TRANSPARENCY) percent(w, TRANSPARENCY, d.transparency, f);
    // No seen bit guards this value, so a falloff of 0 is never written; wireSize below works the
    // same way with 1.
    if (d.transparencyFalloff != 0.0f) percent(w, TRANSPARENCY_FALLOFF, d.transparencyFalloff, f);
    if (d.seen & SEEN_SELF_ILLUMINATION) percent(w, SELF_ILLUMINATION, d.selfIllumination, f);
    // These chunks have no payload: being there is the setting.
    if (d.twoSided) w.chunk(TWO_SIDED);
    if (d.wire) w.chunk(WIRE);
    if (d.wireSize != 1.0f) floatChunk(w, WIRE_SIZE, d.wireSize);
    if (d.seen & SEEN_SHADING) {
        w.begin(SHADING);
        w.u16(d.shading);
        w.end();
    }
    if (d.textureMap.present) {
        // bitmapFile wins over the name in the map details, which is used only when bitmapFile is
        // empty.
        map(w, TEXTURE_MAP, d.textureMap, m.bitmapFile.empty() ? d.textureMap.name : m.bitmapFile, f);
    } else if (!m.bitmapFile.empty()) {
        // Short form for a material with just a file name: no tiling, scale, offset or rotation,
        // and a strength of 100 only on request.
        w.begin(TEXTURE_MAP);
        if (m.mapStrength) {
            w.begin(PERCENT_INT);
            w.u16(100);
            w.end();
        }
        w.begin(MAP_FILE_NAME);
        w.cstr(m.bitmapFile);
        w.end();
        w.end();
    }
    if (d.opacityMap.present) map(w, OPACITY_MAP, d.opacityMap, d.opacityMap.name, f);
    if (d.specularMap.present) map(w, SPECULAR_MAP, d.specularMap, d.specularMap.name, f);
    w.end();
}
