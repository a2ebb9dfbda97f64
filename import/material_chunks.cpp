// SPDX-License-Identifier: MIT
// Material blocks: name, diffuse colour and the texture map's bitmap file name.
#include <cstring>

#include "import3ds/chunk_ids.h"
#include "chunk_walker.h"
#include "import3ds/material_details.h"
#include "import3ds/model_importer.h"

namespace {

void keepMapName(MapDetails& map, const char (&name)[NAME_SIZE]) {
    std::memcpy(map.name, name, NAME_SIZE);
    map.present = true;
}

}  // namespace

void ModelImporter::readMaterialBlock(Model& model, ChunkHeader& chunk) {
    if (!appendMaterial(model)) return;
    if (keepMaterialDetails_ && !appendMaterialDetails(model)) return;
    parseMaterialChunks(model, chunk);
}

void ModelImporter::parseMaterialChunks(Model& model, ChunkHeader& parent) {
    // Every write goes to the last material, at both levels (block and texture map).
    walkChildren(parent, nullptr, false, [&](ChunkHeader& child) {
        Material& material = model.materials.back();
        MaterialDetails* details = keepMaterialDetails_ ? lastMaterialDetails(model) : nullptr;
        switch (child.id) {
            case MATERIAL_NAME: readString(child, material.name); break;
            case DIFFUSE_COLOR:
                if (details) readDiffuseDetail(material, *details, child);
                else readDiffuse(material, child);
                break;
            case TEXTURE_MAP: {
                MapDetails* const outer = detailMap_;
                if (details) {
                    detailMap_ = &details->textureMap;
                    detailMap_->present = true;
                }
                parseMaterialChunks(model, child);
                detailMap_ = outer;
                break;
            }
            case MAP_FILE_NAME:
                readString(child, material.bitmapFile);
                if (details) keepMapName(detailMap_ ? *detailMap_ : details->textureMap, material.bitmapFile);
                break;
            default:
                if (!details || !((detailMap_ && readMapDetail(*detailMap_, child)) || readMaterialDetail(*details, child)))
                    skipRest(child);
                break;
        }
    });
}

void ModelImporter::readDiffuse(Material& material, ChunkHeader& chunk) {
    // DIFFUSE_COLOR holds colour sub-chunks; the first one's payload is R, G, B whatever
    // its identifier (24-bit 0x0011 in practice). Further sub-chunks are left for the
    // walker, which skips them as siblings.
    uint32_t room = bytesLeft(chunk);
    if (room < 6) {  // no room for a sub-chunk header: nothing to read as a colour
        skipRest(chunk);
        return;
    }
    room -= 6;
    readHeader(*scratch);
    // The sub-chunk is read no further than DIFFUSE_COLOR's own end.
    uint32_t payload = bytesLeft(*scratch);
    if (payload > room) payload = room;
    const uint32_t got = readBytes(*scratch, material.color, payload < 3 ? payload : 3);
    skipBytes(*scratch, payload - got);
    addConsumed(chunk, scratch->consumed);
}
