/*
 * Answers two questions about a chunk identifier from one constant table: where nested chunks
 * start in its payload, and which descriptive name it has. Both public functions go through the
 * same linear search and keep no state, so they can be called in any order and as often as needed.
 * An identifier missing from the table is no error; it falls back to a data-only layout and to no
 * name. Adding a chunk therefore takes just one more row.
 */
#include "chunk_catalog.h"

#include "import3ds/chunk_ids.h"

namespace {

// One row answers both lookups, so a chunk that needs only a layout still has a row, with a null
// name.
struct Entry {
    uint16_t id;
    ChunkLayout layout;
    const char* name;  // nullptr for chunks of the importer's table
};

// The default members give ChildStart::None and 0 fixed bytes, so nothing in such a payload is
// taken for a chunk header.
constexpr ChunkLayout kData{};
constexpr ChunkLayout kNested{ChildStart::AtStart, 0};

// The count covers payload bytes only, not the chunk header. A camera has eight 32-bit floats (3 +
// 3 + 1 + 1), so 8 * 4 = 32 and its nested chunks begin at payload byte 32.
constexpr ChunkLayout fixedThenNested(uint32_t bytes) { return {ChildStart::AfterFixed, bytes}; }

// Sorted by identifier only for reading; the lookup is linear, the table is small.
constexpr Entry kEntries[] = {
    {0x0010, kData, "colour (float)"},  // r, g, b as 32-bit floats
    {0x0011, kData, "colour (24-bit)"},  // r, g, b bytes
    {0x0012, kData, "linear colour (24-bit)"},
    {0x0013, kData, "linear colour (float)"},
    {0x0030, kData, "percent (int)"},  // u16
    {0x0031, kData, "percent (float)"},
    {0x0100, kData, "master scale"},
    {0x1200, kNested, "background colour"},
    {0x2100, kNested, "ambient light"},
    {PRIMARY, kNested, nullptr},
    {EDITOR_BLOCK, kNested, nullptr},
    {0x3D3E, kData, "mesh version"},
    {NAMED_OBJECT, {ChildStart::AfterName, 0}, nullptr},
    {0x4010, kData, "object hidden"},
    {TRIANGLE_MESH, kNested, nullptr},
    {FACE_LIST, {ChildStart::AfterFaces, 0}, nullptr},
    {0x4150, kData, "smoothing groups"},  // u32 per face
    {0x4160, kData, "local axes"},        // 4 x 3 floats
    {0x4165, kData, "object colour"},
    {0x4600, fixedThenNested(12), "light"},       // position x, y, z
    {0x4610, fixedThenNested(20), "spotlight"},   // target x, y, z, hotspot, falloff
    {0x4700, fixedThenNested(32), "camera"},      // position, target, bank, lens
    {0xA010, kNested, "ambient colour"},
    {DIFFUSE_COLOR, kNested, nullptr},
    {0xA030, kNested, "specular colour"},
    {0xA040, kNested, "shininess"},
    {0xA041, kNested, "shininess strength"},
    {0xA050, kNested, "transparency"},
    {0xA052, kNested, "transparency falloff"},
    {0xA053, kNested, "reflection blur"},
    {0xA081, kData, "two-sided"},
    {0xA084, kNested, "self-illumination"},
    {0xA087, kData, "wire size"},
    {0xA100, kData, "shading"},
    {TEXTURE_MAP, kNested, nullptr},
    {0xA204, kNested, "specular map"},
    {0xA210, kNested, "opacity map"},
    {0xA220, kNested, "reflection map"},
    {0xA230, kNested, "bump map"},
    {0xA33A, kNested, "second texture map"},
    {0xA33C, kNested, "shininess map"},
    {0xA33D, kNested, "self-illumination map"},
    {0xA33E, kNested, "texture mask"},
    {0xA340, kNested, "second texture mask"},
    {0xA342, kNested, "opacity mask"},
    {0xA344, kNested, "bump mask"},
    {0xA346, kNested, "shininess mask"},
    {0xA348, kNested, "specular mask"},
    {0xA34A, kNested, "self-illumination mask"},
    {0xA34C, kNested, "reflection mask"},
    {0xA351, kData, "map tiling"},
    {0xA353, kData, "map blur"},
    {0xA354, kData, "map u scale"},
    {0xA356, kData, "map v scale"},
    {0xA358, kData, "map u offset"},
    {0xA35A, kData, "map v offset"},
    {0xA35C, kData, "map rotation"},
    {MATERIAL_BLOCK, kNested, nullptr},
    {KEYFRAMER_BLOCK, kNested, nullptr},
    {0xB001, kNested, "ambient node"},
    {0xB002, kNested, "object node"},
    {0xB003, kNested, "camera node"},
    {0xB004, kNested, "camera target node"},
    {0xB005, kNested, "light node"},
    {0xB006, kNested, "light target node"},
    {0xB007, kNested, "spotlight node"},
    {0xB008, kData, "frame range"},
    {0xB009, kData, "current frame"},
    {0xB00A, kData, "keyframer header"},
    {0xB010, kData, "node header"},
    {0xB011, kData, "instance name"},
    {0xB013, kData, "pivot"},
    {0xB014, kData, "bounding box"},
    {0xB015, kData, "morph smoothing"},
    {0xB020, kData, "position track"},
    {0xB021, kData, "rotation track"},
    {0xB022, kData, "scale track"},
    {0xB023, kData, "field of view track"},
    {0xB024, kData, "roll track"},
    {0xB025, kData, "colour track"},
    {0xB026, kData, "morph track"},
    {0xB027, kData, "hotspot track"},
    {0xB028, kData, "falloff track"},
    {0xB029, kData, "hide track"},
    {0xB030, kData, "node id"},
};

// Returns the first row that matches, so a second row with the same identifier would never be
// reached. The pointer refers to the static table and stays valid for the whole run.
const Entry* find(uint16_t id) {
    for (const Entry& e : kEntries) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

}  // namespace

// Unknown identifiers count as plain data: reading their bytes as nested chunks would turn
// arbitrary values into identifiers and lengths.
ChunkLayout chunkLayout(uint16_t id) {
    const Entry* e = find(id);
    return e ? e->layout : kData;
}

// A null result has two causes, no row at all or a row whose name is left to the importer's table,
// and the caller cannot tell them apart here. 0xA010 gives "ambient colour", while PRIMARY gives
// nullptr.
const char* extraChunkName(uint16_t id) {
    const Entry* e = find(id);
    return e ? e->name : nullptr;
}
