// SPDX-License-Identifier: MIT
// `tree`: the chunk tree as it stands in the file, compared line for line, with the marks
// on anomalies and the depth limit.
#include "import3ds/chunk_ids.h"
#include "fixtures.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// Compares the whole output of `tree` with listings written out by hand, for a sound file, odd but
// readable layouts and damaged files. treeCases() pairs the bytes with the expected text and exit
// status, and one test runs them all; the depth limit and the missing file have tests of their
// own. In each listing a sibling's offset is the previous offset plus its length, and a child
// starts after its parent's header and own data. Damage inside PRIMARY leaves the status at 0;
// only input that does not begin with a PRIMARY chunk, or cannot be opened, gives 1.
const char* const HEAD = "    offset  id          length  chunk\n";

// A light (12 bytes, then nested chunks), names that need escaping, a face count beyond
// its records, an object name without NUL, and bytes after PRIMARY.
std::vector<uint8_t> oddLayouts() {
    // begin() and end() must pair up, since the nesting decides the lengths expected in
    // treeCases(). The three objects take 47, 33 and 9 bytes, so EDITOR_BLOCK has 6 + 89 = 95 and
    // PRIMARY 6 + 95 = 101.
    ChunkWriter w;
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    w.begin(NAMED_OBJECT);
    w.cstr("lamp");
    w.begin(0x4600);  // light: x, y, z, then nested chunks
    w.f32(1);
    w.f32(2);
    w.f32(3);
    // This chunk is 6 + 12 = 18 bytes long, which makes the light 6 + 12 + 18 = 36. A reader that
    // did not step over the three floats would take them for a chunk header.
    w.chunk(0x0010, std::vector<uint8_t>(12, 0));  // colour as floats
    w.end();
    w.end();
    w.begin(NAMED_OBJECT);
    // The listing must show the quote as \" and the byte E9 as \xE9, so that the name stays on one
    // line in plain characters.
    w.cstr("a\"b\xE9");
    w.begin(TRIANGLE_MESH);
    w.begin(FACE_LIST);
    w.u16(3);  // one record of three
    // Four 16-bit values make one 8-byte face record. Three records would need 24 bytes, but the
    // chunk ends after 6 + 2 + 8 = 16, hence the mark on the row.
    for (int v : {0, 1, 2, 0}) w.u16(static_cast<uint16_t>(v));
    w.end();
    w.end();
    w.end();
    w.begin(NAMED_OBJECT);
    // The chunk is 6 + 3 = 9 bytes long, so the name has to stop at the chunk's end and not run on
    // into the bytes that follow.
    w.bytes("xyz", 3);  // no NUL before the chunk's end
    w.end();
    w.end();
    w.end();
    // Lies at offset 101, just behind PRIMARY, and is reported in one row instead of being read as
    // another chunk.
    w.bytes("junk", 4);
    return w.data();
}

// The name only labels a failure; status is the exit status expected from the tool.
struct TreeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string expected;
    int status;
};

std::vector<TreeCase> treeCases() {
    std::vector<TreeCase> cases;
    // Two steps to check when the sample scene changes: MATERIAL_BLOCK at 42 with length 61 puts
    // NAMED_OBJECT at 103, and its header and "Bed" with the NUL take 10 bytes, so the mesh starts
    // at 113.
    cases.push_back({"sample", writeScene(sampleScene()), std::string(HEAD) + R"(         0  0x4D4D         297  PRIMARY
         6  0x0002          10    FILE_VERSION 3
        16  0x3D3D         240    EDITOR_BLOCK
        22  0x3D3E          10      mesh version 3
        32  0x0100          10      master scale
        42  0xAFFF          61      MATERIAL_BLOCK
        48  0xA000          11        MATERIAL_NAME "Wood"
        59  0xA020          15        DIFFUSE_COLOR
        65  0x0011           9          colour (24-bit) 200 150 90
        74  0xA200          29        TEXTURE_MAP
        80  0x0030           8          percent (int) 100
        88  0xA300          15          MAP_FILE_NAME "wood.bmp"
       103  0x4000         153      NAMED_OBJECT "Bed"
       113  0x4100         143        TRIANGLE_MESH
       119  0x4110          56          VERTEX_LIST n=4
       175  0x4140          40          TEXCOORD_LIST n=4
       215  0x4120          41          FACE_LIST n=1
       231  0x4130          15            FACE_MATERIAL "Wood"
       246  0x4150          10            smoothing groups
       256  0xB000          41    KEYFRAMER_BLOCK
       262  0xB00A          21      keyframer header
       283  0xB008          14      frame range
)",
                     0});
    cases.push_back({"oddLayouts", oddLayouts(), std::string(HEAD) + R"(         0  0x4D4D         101  PRIMARY
         6  0x3D3D          95    EDITOR_BLOCK
        12  0x4000          47      NAMED_OBJECT "lamp"
        23  0x4600          36        light
        41  0x0010          18          colour (float)
        59  0x4000          33      NAMED_OBJECT "a\"b\xE9"
        70  0x4100          22        TRIANGLE_MESH
        76  0x4120          16          FACE_LIST n=3 [face records past chunk end]
        92  0x4000           9      NAMED_OBJECT "xyz" [name not terminated]
       101                      [4 bytes after the first chunk]
)",
                     0});
    // The fixtures are chosen by name, and those matching no branch add no case, so these strings
    // must stay equal to the names in hostileFiles().
    for (const NamedFile& f : hostileFiles()) {
        if (f.name == "child of length 0") {
            // The listing ends at the row with length 0, although PRIMARY reaches on to 39: a
            // length below the 6-byte header gives no place where the next chunk could start.
            cases.push_back({"lengthZero", f.bytes, std::string(HEAD) + R"(         0  0x4D4D          39  PRIMARY
         6  0x3D3D          33    EDITOR_BLOCK
        12  0x3D3E          10      mesh version 3
        22  0x1234           6      (unknown)
        28  0x4000           0      NAMED_OBJECT [length below 6]
)",
                             0});
        } else if (f.name == "vertex list of length 0xFFFFFFFF") {
            // Offset 39 plus this length does not fit in 32 bits, yet the row must still be marked
            // as past both ends. The header and count fill bytes 39 to 46 and the parent ends at
            // 47, so no byte is left for the one vertex counted.
            cases.push_back({"lengthAllOnes", f.bytes, std::string(HEAD) + R"(         0  0x4D4D          47  PRIMARY
         6  0x3D3D          41    EDITOR_BLOCK
        12  0x3D3E          10      mesh version 3
        22  0x4000          25      NAMED_OBJECT "huge"
        33  0x4100          14        TRIANGLE_MESH
        39  0x4110  4294967295          VERTEX_LIST n=1 [past parent end] [past end of file] [count beyond payload]
)",
                             0});
        } else if (f.name == "child past its parent") {
            // The level of the parent's parent goes on at the parent's declared end.
            cases.push_back({"pastParent", f.bytes, std::string(HEAD) + R"(         0  0x4D4D          49  PRIMARY
         6  0x3D3D          43    EDITOR_BLOCK
        12  0x3D3E          10      mesh version 3
        22  0xAFFF          17      MATERIAL_BLOCK
        28  0xA000          40        MATERIAL_NAME "over" [past parent end] [past end of file]
        39  0x0100          10      master scale
)",
                             0});
        } else if (f.name == "cut in a header") {
            // The rows are those of the sample up to offset 283, where 3 bytes remain, so the file
            // is 286 bytes long. PRIMARY and KEYFRAMER_BLOCK both claim to reach 297 and are
            // marked; the keyframer header ends exactly at 283 and is not.
            cases.push_back({"cutInHeader", f.bytes, std::string(HEAD) + R"(         0  0x4D4D         297  PRIMARY [past end of file]
         6  0x0002          10    FILE_VERSION 3
        16  0x3D3D         240    EDITOR_BLOCK
        22  0x3D3E          10      mesh version 3
        32  0x0100          10      master scale
        42  0xAFFF          61      MATERIAL_BLOCK
        48  0xA000          11        MATERIAL_NAME "Wood"
        59  0xA020          15        DIFFUSE_COLOR
        65  0x0011           9          colour (24-bit) 200 150 90
        74  0xA200          29        TEXTURE_MAP
        80  0x0030           8          percent (int) 100
        88  0xA300          15          MAP_FILE_NAME "wood.bmp"
       103  0x4000         153      NAMED_OBJECT "Bed"
       113  0x4100         143        TRIANGLE_MESH
       119  0x4110          56          VERTEX_LIST n=4
       175  0x4140          40          TEXCOORD_LIST n=4
       215  0x4120          41          FACE_LIST n=1
       231  0x4130          15            FACE_MATERIAL "Wood"
       246  0x4150          10            smoothing groups
       256  0xB000          41    KEYFRAMER_BLOCK [past end of file]
       262  0xB00A          21      keyframer header
       283                          [truncated: 3 bytes, too short for a chunk header]
)",
                             0});
        } else if (f.name == "empty") {
            // Even with nothing to list, the heading and one row go to stdout, while the status is
            // 1 and the error goes to stderr.
            cases.push_back({"empty", f.bytes, std::string(HEAD) + "         0                      [empty file]\n", 1});
        } else if (f.name == "three bytes") {
            cases.push_back({"threeBytes", f.bytes,
                             std::string(HEAD) +
                                 "         0                      [truncated: 3 bytes, too short for a chunk header]\n",
                             1});
        }
    }
    return cases;
}

TEST_F(InspectTest, TreeListsEachFileExactly) {
    for (const TreeCase& c : treeCases()) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, which is why one error text with the name t.3ds fits
        // all of them.
        writeFile("t.3ds", c.bytes);
        ToolRun r = run({"tree", "t.3ds"});
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.status ? "3ds-inspect: t.3ds: the file does not begin with a PRIMARY chunk\n" : "");
    }
}

TEST_F(InspectTest, TreeStopsAtTheDepthLimit) {
    // PRIMARY, EDITOR_BLOCK, the mesh version and NAMED_OBJECT, then 40 triangle meshes from
    // depth 3 on: depths 0..31 are listed, the chunk at depth 31 carries the mark.
    writeFile("deep.3ds", deeplyNested(TRIANGLE_MESH, 40));
    ToolRun r = run({"tree", "deep.3ds"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = splitLines(r.out);
    // The heading, the four chunks before the meshes, and the meshes at depths 3 to 31, which is
    // 29 of the 40; the other 11 stay unlisted.
    ASSERT_EQ(lines.size(), 1u + 4u + 29u);
    // 32 columns of offset, identifier and length, then two spaces a level.
    EXPECT_EQ(lines.back().substr(32), std::string(2 * 31, ' ') + "TRIANGLE_MESH [nested chunks not shown: depth limit]");
}

TEST_F(InspectTest, TreeOfAMissingFile) {
    ToolRun r = run({"tree", "absent.3ds"});
    EXPECT_EQ(r.status, 1);
    // A file that cannot be opened gets no heading either, unlike the empty file in treeCases().
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "3ds-inspect: absent.3ds: cannot open the file\n");
}

}  // namespace
