// SPDX-License-Identifier: MIT
// Material blocks: name, diffuse colour and the texture map's bitmap file name.
#include "import3ds/chunk_ids.h"
#include "chunk_walker.h"
#include "importer_core.h"

namespace import3ds {

void ImporterCore::readMaterialBlock(Model& model, ChunkHeader& chunk) {
    if (appendMaterial(model)) parseMaterialChunks(model, chunk);
}

void ImporterCore::parseMaterialChunks(Model& model, ChunkHeader& parent) {
    // Every write goes to the last material, at both levels (block and texture map).
    walkChildren(parent, nullptr, false, [&](ChunkHeader& child) {
        Material& material = model.materials.back();
        switch (child.id) {
            case MATERIAL_NAME: readString(child, material.name); break;
            case DIFFUSE_COLOR: readDiffuse(material, child); break;
            case TEXTURE_MAP: parseMaterialChunks(model, child); break;
            case MAP_FILE_NAME: readString(child, material.bitmapFile); break;
            default: skipRest(child); break;
        }
    });
}

void ImporterCore::readDiffuse(Material& material, ChunkHeader& chunk) {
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

}  // namespace import3ds
