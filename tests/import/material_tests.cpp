// SPDX-License-Identifier: MIT
// Material blocks: name, colour sub-chunks, texture map, tallies.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>

#include "import_support.h"

using namespace import3ds;

namespace {

// Builds material blocks chunk by chunk, imports them and checks the plain Material fields: name,
// bitmap name and colour. The parameterised test wraps each BlockCase body in one MATERIAL_BLOCK
// and follows it with a second material, "Next", whose name shows whether reading resumed at the
// right offset. This helper reports a wrong count but carries on, and at(0) throws if there is no
// material. The reference it returns lasts as long as the Imported result.
const Material& onlyMaterial(const Imported& r) {
    EXPECT_EQ(r.model.materialCount, 1);
    return r.model.materials.at(0);
}

TEST(MaterialChunks, FullBlockWithSecondColourAndOtherMapChunk) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(MATERIAL_BLOCK);
        w.begin(MATERIAL_NAME);
        w.cstr("Brass");
        w.end();
        w.begin(DIFFUSE_COLOR);
        w.chunk(0x0011, {255, 128, 0});
        // The first colour sub-chunk wins, so 255, 128, 0 is expected and these three bytes have
        // to be stepped over.
        w.chunk(0x0012, {10, 20, 30});
        w.end();
        w.begin(TEXTURE_MAP);
        // Stands ahead of the file name so that the map's walk must pass a sub-chunk it does not
        // use before it finds the name.
        w.chunk(0x0030, {100, 0});
        w.begin(MAP_FILE_NAME);
        w.cstr("brass.bmp");
        w.end();
        w.end();
        w.end();
        meshObject(w, "After", {0, 0, 0}, {}, "Brass");
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    const Material& m = onlyMaterial(*r);
    EXPECT_STREQ(m.name, "Brass");
    EXPECT_EQ(m.color[0], 255);
    EXPECT_EQ(m.color[1], 128);
    EXPECT_EQ(m.color[2], 0);
    EXPECT_STREQ(m.bitmapFile, "brass.bmp");
    ASSERT_EQ(r->model.objectCount, 1);  // the block's tally ended at its length
    // The object is linked by the name "Brass", and that material has a bitmap, which is what sets
    // the flag.
    EXPECT_TRUE(r->model.objects[0].hasTexture);
}

struct BlockCase {
    // Free text; the name generator below turns it into a valid test name, so two cases must still
    // differ after that change.
    const char* what;
    // Writes the contents of the block without opening or closing it; the fields after this one
    // hold the expected results.
    std::function<void(ChunkWriter&)> body;
    std::string name;
    std::string bitmap;
    std::array<uint8_t, 3> color;
};

class MaterialBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MaterialBlock, Fields) {
    const BlockCase& c = GetParam();
    auto bytes = editorFile([&](ChunkWriter& w) {
        w.begin(MATERIAL_BLOCK);
        c.body(w);
        w.end();
        materialBlock(w, "Next");  // the walk stays in step after the block
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.materialCount, 2);
    const Material& m = r->model.materials[0];
    EXPECT_EQ(std::string(m.name), c.name);
    EXPECT_EQ(std::string(m.bitmapFile), c.bitmap);
    EXPECT_EQ(m.color[0], c.color[0]);
    EXPECT_EQ(m.color[1], c.color[1]);
    EXPECT_EQ(m.color[2], c.color[2]);
    EXPECT_STREQ(r->model.materials[1].name, "Next");
}

// Serves both MATERIAL_NAME and MAP_FILE_NAME, since each holds one NUL-terminated string.
void nameChunk(ChunkWriter& w, uint16_t id, const std::string& s) {
    w.begin(id);
    w.cstr(s);
    w.end();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialBlock,
    ::testing::Values(
        BlockCase{"empty", [](ChunkWriter&) {}, "", "", {0, 0, 0}},
        BlockCase{"second name wins",
                  [](ChunkWriter& w) {
                      nameChunk(w, MATERIAL_NAME, "LongFirstName");
                      // The shorter name must bring its own NUL. Without it the tail of the first
                      // would show through as "ShortirstName".
                      nameChunk(w, MATERIAL_NAME, "Short");
                  },
                  "Short", "", {0, 0, 0}},
        BlockCase{"map file directly in block", [](ChunkWriter& w) { nameChunk(w, MAP_FILE_NAME, "direct.bmp"); },
                  "", "direct.bmp", {0, 0, 0}},
        BlockCase{"colour sub-chunk identifier is not examined",
                  [](ChunkWriter& w) {
                      w.begin(DIFFUSE_COLOR);
                      // The identifier is made up, yet its three bytes are taken as the colour.
                      w.chunk(0x7777, {1, 2, 3});
                      w.end();
                  },
                  "", "", {1, 2, 3}},
        BlockCase{"short colour keeps blue",
                  [](ChunkWriter& w) {
                      w.begin(DIFFUSE_COLOR);
                      w.chunk(0x0011, {9, 9, 9});
                      w.end();
                      w.begin(DIFFUSE_COLOR);
                      // Two bytes replace red and green with 4 and 5, and blue keeps the 9 from
                      // the chunk before.
                      w.chunk(0x0011, {4, 5});
                      w.end();
                  },
                  "", "", {4, 5, 9}},
        BlockCase{"long colour payload is cut to three bytes",
                  [](ChunkWriter& w) {
                      w.begin(DIFFUSE_COLOR);
                      // Three of the twelve bytes are used. The other nine must be skipped, or the
                      // name chunk after this would be read from the wrong offset.
                      w.chunk(0x0010, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});  // float colour
                      w.end();
                      nameChunk(w, MATERIAL_NAME, "StillInStep");
                  },
                  "StillInStep", "", {7, 8, 9}},
        BlockCase{"colour too short for a sub-chunk",
                  [](ChunkWriter& w) {
                      // Three bytes are fewer than the six of a sub-chunk header, so no colour is
                      // read and it stays 0, 0, 0.
                      w.chunk(DIFFUSE_COLOR, {1, 2, 3});
                      nameChunk(w, MATERIAL_NAME, "After");
                  },
                  "After", "", {0, 0, 0}},
        BlockCase{"sub-chunk longer than its colour chunk stops at the colour's end",
                  [](ChunkWriter& w) {
                      w.begin(DIFFUSE_COLOR);
                      w.begin(0x0011);
                      w.bytes("\x0a\x0b\x0c", 3);
                      // Claims 200 bytes while the colour chunk around it ends after these three.
                      // The parent's end is the limit, so the name that follows is still found.
                      w.endWithLength(200);
                      w.end();
                      nameChunk(w, MATERIAL_NAME, "After");
                  },
                  "After", "", {10, 11, 12}},
        BlockCase{"name chunks inside the texture map write the material too",
                  [](ChunkWriter& w) {
                      w.begin(TEXTURE_MAP);
                      // Inside a texture map, a material name is treated as it would be directly
                      // in the block.
                      nameChunk(w, MATERIAL_NAME, "FromMap");
                      nameChunk(w, MAP_FILE_NAME, "m.bmp");
                      w.end();
                  },
                  "FromMap", "m.bmp", {0, 0, 0}},
        BlockCase{"unknown chunk is skipped with what it holds",
                  [](ChunkWriter& w) {
                      w.begin(0xA210);  // opacity map
                      // Skipping the outer chunk must skip this one too, so the bitmap name stays
                      // empty.
                      nameChunk(w, MAP_FILE_NAME, "hidden.bmp");
                      w.end();
                  },
                  "", "", {0, 0, 0}},
        BlockCase{"name without NUL and longer than the field",
                  [](ChunkWriter& w) {
                      w.begin(MATERIAL_NAME);
                      // There is no terminator in the 300 bytes, so the importer has to cut the
                      // text and end it itself; 254 characters are kept.
                      w.bytes(std::string(300, 'n').data(), 300);
                      w.end();
                  },
                  std::string(254, 'n'), "", {0, 0, 0}}),
    [](const ::testing::TestParamInfo<BlockCase>& param) {
        std::string name = param.param.what;
        // Test names may hold only letters, digits and underscores, so "second name wins" becomes
        // "second_name_wins". The cast is needed because isalnum is undefined for negative char
        // values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(MaterialChunks, BlocksFillMaterialsInFileOrder) {
    auto bytes = editorFile([](ChunkWriter& w) {
        for (const char* n : {"a", "b", "c"}) materialBlock(w, n);
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.materialCount, 3);
    EXPECT_STREQ(r->model.materials[2].name, "c");
}

}  // namespace
