// SPDX-License-Identifier: MIT
#include "import3ds/chunk_catalog.h"

#include "import3ds/chunk_ids.h"
#include "import3ds/little_endian.h"

namespace import3ds {

namespace {

// For a chunk whose payload holds no child chunks and which the importer does not use.
constexpr ChunkInfo data(uint16_t id, const char* name) {
    return {id, name, ChildStart::None, 0, ImporterUse::None};
}
// For a chunk whose children begin at the first payload byte.
constexpr ChunkInfo nested(uint16_t id, const char* name) {
    return {id, name, ChildStart::AtStart, 0, ImporterUse::None};
}
// `bytes` is the length of the fixed fields that come before the first child: the light's 12 are
// three 32-bit floats.
constexpr ChunkInfo fixedThenNested(uint16_t id, const char* name, uint32_t bytes) {
    return {id, name, ChildStart::AfterFixed, bytes, ImporterUse::None};
}
// Marks a chunk the importer reads, which also makes `chunkName` give its name. The fixed length
// is set to 0, so a chunk with fixed fields before its children cannot be described through this
// helper.
constexpr ChunkInfo read(uint16_t id, const char* name, ChildStart children = ChildStart::None) {
    return {id, name, children, 0, ImporterUse::Reads};
}

// Sorted by identifier for reading; the lookup is linear, the table is small.
constexpr ChunkInfo kCatalog[] = {
    read(FILE_VERSION, "FILE_VERSION"),
    data(0x0010, "colour (float)"),  // r, g, b as 32-bit floats
    data(0x0011, "colour (24-bit)"),  // r, g, b bytes
    data(0x0012, "linear colour (24-bit)"),
    data(0x0013, "linear colour (float)"),
    data(0x0030, "percent (int)"),  // u16
    data(0x0031, "percent (float)"),
    data(0x0100, "master scale"),
    nested(0x1200, "background colour"),
    nested(0x2100, "ambient light"),
    read(EDITOR_BLOCK, "EDITOR_BLOCK", ChildStart::AtStart),
    data(0x3D3E, "mesh version"),
    read(NAMED_OBJECT, "NAMED_OBJECT", ChildStart::AfterName),
    data(0x4010, "object hidden"),
    read(TRIANGLE_MESH, "TRIANGLE_MESH", ChildStart::AtStart),
    read(VERTEX_LIST, "VERTEX_LIST"),
    read(FACE_LIST, "FACE_LIST", ChildStart::AfterFaces),
    read(FACE_MATERIAL, "FACE_MATERIAL"),
    read(TEXCOORD_LIST, "TEXCOORD_LIST"),
    data(0x4150, "smoothing groups"),  // u32 per face
    data(0x4160, "local axes"),        // 4 x 3 floats
    data(0x4165, "object colour"),
    fixedThenNested(0x4600, "light", 12),      // position x, y, z
    fixedThenNested(0x4610, "spotlight", 20),  // target x, y, z, hotspot, falloff
    data(0x4620, "light off"),
    fixedThenNested(0x4700, "camera", 32),     // position, target, bank, lens
    data(0x4710, "camera cone shown"),
    data(0x4720, "camera ranges"),             // near and far range, floats
    read(PRIMARY, "PRIMARY", ChildStart::AtStart),
    read(MATERIAL_NAME, "MATERIAL_NAME"),
    nested(0xA010, "ambient colour"),
    read(DIFFUSE_COLOR, "DIFFUSE_COLOR", ChildStart::AtStart),
    nested(0xA030, "specular colour"),
    nested(0xA040, "shininess"),
    nested(0xA041, "shininess strength"),
    nested(0xA050, "transparency"),
    nested(0xA052, "transparency falloff"),
    nested(0xA053, "reflection blur"),
    data(0xA081, "two-sided"),
    nested(0xA084, "self-illumination"),
    data(0xA087, "wire size"),
    data(0xA100, "shading"),
    read(TEXTURE_MAP, "TEXTURE_MAP", ChildStart::AtStart),
    nested(0xA204, "specular map"),
    nested(0xA210, "opacity map"),
    nested(0xA220, "reflection map"),
    nested(0xA230, "bump map"),
    read(MAP_FILE_NAME, "MAP_FILE_NAME"),
    nested(0xA33A, "second texture map"),
    nested(0xA33C, "shininess map"),
    nested(0xA33D, "self-illumination map"),
    nested(0xA33E, "texture mask"),
    nested(0xA340, "second texture mask"),
    nested(0xA342, "opacity mask"),
    nested(0xA344, "bump mask"),
    nested(0xA346, "shininess mask"),
    nested(0xA348, "specular mask"),
    nested(0xA34A, "self-illumination mask"),
    nested(0xA34C, "reflection mask"),
    data(0xA351, "map tiling"),
    data(0xA353, "map blur"),
    data(0xA354, "map u scale"),
    data(0xA356, "map v scale"),
    data(0xA358, "map u offset"),
    data(0xA35A, "map v offset"),
    data(0xA35C, "map rotation"),
    read(MATERIAL_BLOCK, "MATERIAL_BLOCK", ChildStart::AtStart),
    {KEYFRAMER_BLOCK, "KEYFRAMER_BLOCK", ChildStart::AtStart, 0, ImporterUse::Skips},
    nested(0xB001, "ambient node"),
    nested(0xB002, "object node"),
    nested(0xB003, "camera node"),
    nested(0xB004, "camera target node"),
    nested(0xB005, "light node"),
    nested(0xB006, "light target node"),
    nested(0xB007, "spotlight node"),
    data(0xB008, "frame range"),
    data(0xB009, "current frame"),
    data(0xB00A, "keyframer header"),
    data(0xB010, "node header"),
    data(0xB011, "instance name"),
    data(0xB013, "pivot"),
    data(0xB014, "bounding box"),
    data(0xB015, "morph smoothing"),
    data(0xB020, "position track"),
    data(0xB021, "rotation track"),
    data(0xB022, "scale track"),
    data(0xB023, "field of view track"),
    data(0xB024, "roll track"),
    data(0xB025, "colour track"),
    data(0xB026, "morph track"),
    data(0xB027, "hotspot track"),
    data(0xB028, "falloff track"),
    data(0xB029, "hide track"),
    data(0xB030, "node id"),
};

}  // namespace

// Hands out the static table itself with its entry count, so the pointer stays valid for the whole
// run. The count follows the array when entries are added.
ChunkCatalog chunkCatalog() { return {kCatalog, sizeof kCatalog / sizeof kCatalog[0]}; }

// Returns a pointer into the static table, which the caller must not free, or null for an
// identifier that is not listed. Should an identifier be listed twice, the first entry wins.
const ChunkInfo* findChunk(uint16_t id) {
    for (const ChunkInfo& c : kCatalog) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// Null has two meanings here: the identifier is not in the table, or it is listed but the importer
// has no use for it. The light, 0x4600, is listed and still gives null, while the skipped
// KEYFRAMER_BLOCK gives its name.
const char* chunkName(uint16_t id) {
    const ChunkInfo* c = findChunk(id);
    return c && c->importer != ImporterUse::None ? c->name : nullptr;
}

// Finds where the child chunks start within a payload, the header not counted. On false `offset`
// is left unchanged and must not be used. On true it is at most `size`; when equal to `size`,
// there is no room for a child.
bool nestedChunksOffset(uint16_t id, const uint8_t* payload, size_t size, size_t& offset) {
    const ChunkInfo* c = findChunk(id);
    if (!c) return false;
    switch (c->children) {
    case ChildStart::None:
        return false;
    case ChildStart::AtStart:
        offset = 0;
        return true;
    // Children follow the name's terminating zero: "Box" takes four bytes, so the offset is 4. A
    // name with no zero inside the payload gives false, and the scan does not go past `size`.
    case ChildStart::AfterName:
        for (size_t i = 0; i < size; ++i) {
            if (payload[i] == 0) {
                offset = i + 1;
                return true;
            }
        }
        return false;
    case ChildStart::AfterFaces: {
        // The two bytes of the face count must be present before they are read; this also keeps
        // `size - 2` below from wrapping around.
        if (size < 2) return false;
        // 8 bytes a face record: a, b, c and the flags, u16 each
        const size_t faces = loadLe16(payload);
        // Compares whole records that fit with the declared count. Two faces need 2 + 16 = 18
        // bytes: with 18 the offset is 18, with 17 only one record fits and the answer is false.
        if (faces > (size - 2) / 8) return false;
        offset = 2 + 8 * faces;
        return true;
    }
    case ChildStart::AfterFixed:
        // A payload cut inside its fixed fields has no children to find. One that ends exactly
        // after them passes, with the offset equal to `size`.
        if (size < c->fixedBytes) return false;
        offset = c->fixedBytes;
        return true;
    }
    // Reached only when `children` holds a value that no case above handles, since each case
    // returns.
    return false;
}

}  // namespace import3ds
