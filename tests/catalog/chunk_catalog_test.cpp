// SPDX-License-Identifier: MIT
// Tests of the chunk catalogue: the importer's identifiers and names, and where nested
// chunks begin in payloads whose leading data is whole, cut short or malformed.
#include "import3ds/chunk_catalog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace import3ds;

namespace {

// One expected pairing of an identifier with the exact text chunkName must return for it. The
// names are written out here, not read from the catalogue, so a misspelling there shows up.
struct ImporterChunk {
    uint16_t id;
    const char* name;
};

const ImporterChunk kImporterChunks[] = {
    {PRIMARY, "PRIMARY"},           {FILE_VERSION, "FILE_VERSION"},   {EDITOR_BLOCK, "EDITOR_BLOCK"},
    {NAMED_OBJECT, "NAMED_OBJECT"}, {MATERIAL_BLOCK, "MATERIAL_BLOCK"}, {KEYFRAMER_BLOCK, "KEYFRAMER_BLOCK"},
    {TRIANGLE_MESH, "TRIANGLE_MESH"}, {VERTEX_LIST, "VERTEX_LIST"},   {FACE_LIST, "FACE_LIST"},
    {FACE_MATERIAL, "FACE_MATERIAL"}, {TEXCOORD_LIST, "TEXCOORD_LIST"}, {MATERIAL_NAME, "MATERIAL_NAME"},
    {DIFFUSE_COLOR, "DIFFUSE_COLOR"}, {TEXTURE_MAP, "TEXTURE_MAP"},   {MAP_FILE_NAME, "MAP_FILE_NAME"},
};

TEST(ChunkCatalog, NamesTheImportersChunksAndOnlyThose) {
    std::set<uint16_t> importer;
    for (const ImporterChunk& c : kImporterChunks) {
        importer.insert(c.id);
        ASSERT_NE(chunkName(c.id), nullptr) << std::hex << c.id;
        EXPECT_STREQ(chunkName(c.id), c.name);
    }
    std::set<uint16_t> seen;
    for (const ChunkInfo& c : chunkCatalog()) {
        EXPECT_TRUE(seen.insert(c.id).second) << "identifier listed twice: " << std::hex << c.id;
        // Checked both ways: an entry marked as used must have a row in kImporterChunks, and an
        // entry marked None must not. A newly imported chunk therefore needs a row in that table
        // too.
        EXPECT_EQ(c.importer != ImporterUse::None, importer.count(c.id) == 1) << c.name;
        // The remaining entries must have no chunkName, and their catalogue names may hold no
        // capitals, which keeps them distinct from the importer's upper-case names.
        if (importer.count(c.id)) continue;
        EXPECT_EQ(chunkName(c.id), nullptr) << c.name;
        for (const char* p = c.name; *p; ++p) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(*p))) << c.name;
    }
    EXPECT_EQ(findChunk(0x7F01), nullptr);
    EXPECT_EQ(chunkName(0x7F01), nullptr);
}

// The label becomes the test's name, so it must be unique and a valid GoogleTest name. The offset
// is compared only when nested is true; the other rows just fill it with 0.
struct NestedCase {
    const char* label;
    uint16_t id;
    std::vector<uint8_t> payload;
    bool nested;
    size_t offset;
};

class NestedStart : public testing::TestWithParam<NestedCase> {};

TEST_P(NestedStart, OffsetOrNone) {
    const NestedCase& c = GetParam();
    // An exact-size copy, so that a read past the payload is an address-sanitizer error.
    std::vector<uint8_t> payload(c.payload);
    // Larger than any offset in the table, so a call that returns true without setting the offset
    // fails.
    size_t offset = 12345;
    EXPECT_EQ(nestedChunksOffset(c.id, payload.data(), payload.size(), offset), c.nested);
    if (c.nested) {
        EXPECT_EQ(offset, c.offset);
    }
}

// A face list is a two-byte count, then eight bytes a face: one face gives 2 + 8 = 10, which is
// accepted even when nothing follows. Two faces would need 18 bytes, so ten are refused. A name
// ends after its NUL, so "ab" gives 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NestedStart,
    testing::Values(NestedCase{"container", PRIMARY, {1, 2, 3}, true, 0},
                    NestedCase{"emptyContainer", EDITOR_BLOCK, {}, true, 0},
                    NestedCase{"dataOnly", VERTEX_LIST, {1, 0, 0, 0}, false, 0},
                    NestedCase{"unknown", 0x7F01, {0, 0}, false, 0},
                    NestedCase{"afterName", NAMED_OBJECT, {'a', 'b', 0, 9}, true, 3},
                    NestedCase{"emptyName", NAMED_OBJECT, {0}, true, 1},
                    NestedCase{"nameWithoutNul", NAMED_OBJECT, {'a', 'b'}, false, 0},
                    NestedCase{"afterOneFace", FACE_LIST, {1, 0, 0, 0, 1, 0, 2, 0, 0, 0, 7}, true, 10},
                    NestedCase{"facesFillPayload", FACE_LIST, {1, 0, 0, 0, 1, 0, 2, 0, 0, 0}, true, 10},
                    NestedCase{"facesPastPayload", FACE_LIST, {2, 0, 0, 0, 1, 0, 2, 0, 0, 0}, false, 0},
                    NestedCase{"faceCountHuge", FACE_LIST, {0xFF, 0xFF, 0, 0}, false, 0},
                    NestedCase{"faceCountCut", FACE_LIST, {1}, false, 0},
                    NestedCase{"afterFixed", 0x4600, std::vector<uint8_t>(13, 0), true, 12},
                    NestedCase{"fixedShort", 0x4600, std::vector<uint8_t>(11, 0), false, 0}),
    [](const testing::TestParamInfo<NestedCase>& row) { return std::string(row.param.label); });

}  // namespace
