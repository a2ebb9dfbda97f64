// SPDX-License-Identifier: MIT
// The import driver and the scene walker: messages, progress lines, version warning,
// editor block, walker tallies.
#include <gtest/gtest.h>
#include <unistd.h>

#include "import_support.h"

using namespace import3ds;

namespace {

// The tests compare the whole log text, so the name in both banners has to be the one importBytes
// gives its file, and any extra or lost line break fails them.
const std::string kOpening = "\n\n******************************************\nOpening model.3ds file\n";
const std::string kClosing = "Done with model.3ds file\n******************************************\n\n";

// The numbers are the counter values at which a walk prints. Each walk starts again at 0, so
// progressLines({0}) twice in a row stands for two walks, not for a repeated line.
std::string progressLines(std::initializer_list<int> numbers) {
    std::string s;
    for (int n : numbers) s += "Reading 3DS chunck(" + std::to_string(n) + ")...\n";
    return s;
}

TEST(ImportDriver, SmallFilePrintsExactly) {
    Scene scene;
    scene.materials.push_back({"Wood", {200, 150, 90}, "wood.bmp", true});
    scene.objects.push_back({"Tri", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2}, {0, 0, 1, 0, 0, 1}, "Wood"});
    // An object with no vertices and no faces still takes its own "Sub object" line, so the
    // normals pass goes by objects and not by faces.
    scene.objects.push_back({"Empty", {}, {}, {}, ""});
    // The keyframer is the third child of PRIMARY. Three children stay below ten, so the outer
    // walk still prints its line for 0 alone.
    scene.keyframer = headerOnlyKeyframer();
    auto r = importBytes(writeScene(scene));
    EXPECT_TRUE(r->ok);
    // PRIMARY: version, editor, keyframer; editor: master scale, material, two objects.
    EXPECT_EQ(r->out, kOpening + progressLines({0}) + progressLines({0}) +
                          "Computing face normals...\n\tSub object 0...\n\tSub object 1...\n"
                          "Done with face normals...\n" +
                          kClosing);
}

TEST(ImportDriver, MissingFileSaysSoWithoutLineBreak) {
    Model model;
    ModelImporter importer;
    char* text = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    importer.setLog(log);
    EXPECT_FALSE(importer.importFile(model, "no-such-file.3ds"));
    EXPECT_EQ(importer.status(), ImportStatus::CannotOpen);
    // The stream from open_memstream sets text and size only on a flush or close, so the log is
    // closed before the string is built from them. The buffer then belongs to the test, which
    // frees it.
    std::fclose(log);
    EXPECT_EQ(std::string(text, size), "Unable to find the file: no-such-file.3ds!");
    std::free(text);
    EXPECT_EQ(model.objectCount, 0);
}

TEST(ImportDriver, NoFileNameCannotBeOpened) {
    Model model;
    ModelImporter importer;
    // This case also requires importFile to accept a null log, even on the path where it fails.
    importer.setLog(nullptr);
    EXPECT_EQ(importer.status(), ImportStatus::CannotOpen);  // no import yet claims success
    EXPECT_FALSE(importer.importFile(model, nullptr));
    EXPECT_EQ(importer.status(), ImportStatus::CannotOpen);
    // A file that was never opened is reported through the status alone, not as an import that
    // stopped partway.
    EXPECT_FALSE(importer.endedEarly());
}

TEST(ImportDriver, FirstChunkMustBePrimary) {
    // Identifiers are stored low byte first, so 4D 4C reads as 0x4C4D and misses PRIMARY's 0x4D4D
    // by one byte. The last entry is an identifier the walker knows, but not one it accepts in
    // first place.
    const std::vector<std::vector<uint8_t>> files = {
        {},                                  // empty
        {0x4D},                              // too short for an identifier
        {0x4D, 0x4C, 6, 0, 0, 0},            // another identifier
        {0x3D, 0x3D, 6, 0, 0, 0},            // an editor block without PRIMARY
    };
    for (const auto& bytes : files) {
        auto r = importBytes(bytes);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, ImportStatus::NotA3ds);
        // The opening banner is printed before the first chunk is checked, so even the empty file
        // gets it. The failure text ends the log, with no closing banner.
        EXPECT_EQ(r->out, kOpening + "Unable to load PRIMARY chuck from file: model.3ds!");
        EXPECT_EQ(r->model.objectCount, 0);
    }
}

TEST(ImportDriver, PrimaryAloneGivesNormalsHeaderOnly) {
    // The length of 6 covers just the header, so PRIMARY ends before the two FF bytes and has no
    // children. No walk step means no progress line.
    auto r = importBytes({0x4D, 0x4D, 6, 0, 0, 0, 0xFF, 0xFF});  // trailing bytes are not read
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->status, ImportStatus::Complete);
    EXPECT_FALSE(r->endedEarly);
    // With no objects the "Computing" line stands alone: neither a "Sub object" line nor "Done
    // with face normals..." follows it.
    EXPECT_EQ(r->out, kOpening + "Computing face normals...\n" + kClosing);
}

struct ProgressCase {
    int children;
    std::string lines;
};

class ProgressLines : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLines, OneLinePerTenChildrenOfEachCall) {
    auto bytes = primaryFile([](ChunkWriter& w) {
        // Chunks with an identifier the walker does not act on are skipped but still counted.
        for (int i = 0; i < GetParam().children; ++i) w.chunk(0x1234);
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->out, kOpening + GetParam().lines + "Computing face normals...\n" + kClosing);
}

// A line appears when the count of children already read is a multiple of ten. Ten children have
// counts 0 to 9 and give one line; the eleventh has count 10 and gives the second. The cases of 10
// and 11 pin that border.
INSTANTIATE_TEST_SUITE_P(Counts, ProgressLines,
                         ::testing::Values(ProgressCase{1, progressLines({0})}, ProgressCase{3, progressLines({0})},
                                           ProgressCase{10, progressLines({0})},
                                           ProgressCase{11, progressLines({0, 10})},
                                           ProgressCase{21, progressLines({0, 10, 20})}));

TEST(ImportDriver, EditorBlockCountsItsOwnChildrenBetweenTheOuterLines) {
    auto bytes = primaryFile([](ChunkWriter& w) {
        w.begin(EDITOR_BLOCK);
        versionChunk(w, 0x3D3E, 3);  // first child: read at once, counted by neither call
        for (int i = 0; i < 12; ++i) w.chunk(0x1234);
        w.end();
        // The editor block was PRIMARY's child 0, so these ten are children 1 to 10 and the last
        // one prints the line for 10. That line comes after the editor's own 0 and 10, which shows
        // that the inner walk leaves the outer counter alone.
        for (int i = 0; i < 10; ++i) w.chunk(0x1234);
    });
    auto r = importBytes(bytes);
    EXPECT_EQ(r->out, kOpening + progressLines({0}) + progressLines({0, 10}) + progressLines({10}) +
                          "Computing face normals...\n" + kClosing);
}

struct VersionCase {
    uint32_t value;
    bool inEditor;
    bool warns;
};

class VersionWarning : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionWarning, AboveThreeWarnsOnce) {
    const VersionCase c = GetParam();
    auto bytes = c.inEditor ? editorFile([&](ChunkWriter& w) { versionChunk(w, FILE_VERSION, c.value); })
                            : primaryFile([&](ChunkWriter& w) { versionChunk(w, FILE_VERSION, c.value); });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    const std::string warning = "This 3DS file is over version 3 so it may load incorrectly!\n";
    // When a warning is expected, the second search starts one character past the first hit, so it
    // finds only a further copy.
    const size_t at = r->out.find(warning);
    EXPECT_EQ(at != std::string::npos, c.warns);
    if (c.warns) {
        EXPECT_EQ(r->out.find(warning, at + 1), std::string::npos);
    }
}

// 3 and 4 pin the border at both levels. 0xFFFFFFFF must warn too, which it would not if the value
// were compared as a signed number, where it is -1.
INSTANTIATE_TEST_SUITE_P(Values, VersionWarning,
                         ::testing::Values(VersionCase{3, false, false}, VersionCase{4, false, true},
                                           VersionCase{0xFFFFFFFFu, false, true}, VersionCase{0, false, false},
                                           VersionCase{3, true, false}, VersionCase{4, true, true}));

TEST(ImportDriver, VersionChunkWithLongPayloadStaysInStep) {
    auto bytes = primaryFile([](ChunkWriter& w) {
        // The chunk is 14 bytes long: header 6, value 4, excess 4. The next header is found from
        // that length. A walk that went on right after the value would read EF BE as an
        // identifier, 0xBEEF, and lose the editor block.
        w.begin(FILE_VERSION);
        w.u32(2);
        w.u32(0xDEADBEEF);  // excess is skipped, not taken as the next header
        w.end();
        w.begin(EDITOR_BLOCK);
        versionChunk(w, 0x3D3E, 3);
        meshObject(w, "A", {0, 0, 0}, {});
        w.end();
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    // ASSERT ends the test here if the count is wrong, so objects[0] is not touched when nothing
    // was imported.
    ASSERT_EQ(r->model.objectCount, 1);
    EXPECT_STREQ(r->model.objects[0].name, "A");
}

TEST(EditorBlock, FirstChildIsSetAsideWhateverItIs) {
    // A vertex list as first child is not read as vertices; a material name is not a name.
    for (uint16_t id : {uint16_t{0x3D3E}, VERTEX_LIST, MATERIAL_NAME, uint16_t{0x7777}}) {
        auto bytes = primaryFile([&](ChunkWriter& w) {
            w.begin(EDITOR_BLOCK);
            w.begin(id);
            w.u32(3);
            w.u32(7);  // longer than the 4-byte version value: skipped in step
            w.end();
            materialBlock(w, "M");
            w.end();
        });
        auto r = importBytes(bytes);
        EXPECT_TRUE(r->ok) << id;
        ASSERT_EQ(r->model.materialCount, 1) << id;
        EXPECT_STREQ(r->model.materials[0].name, "M");
        // The second line for 0 belongs to the material block, the editor walk's first counted
        // child. The chunk set aside before it adds no line.
        EXPECT_EQ(r->out, kOpening + progressLines({0}) + progressLines({0}) + "Computing face normals...\n" + kClosing);
    }
}

TEST(EditorBlock, ObjectOrMaterialFirstIsNotLost) {
    // A named object or material block in first place is the exception to setting the first child
    // aside: it is handled like the children after it.
    auto objectFirst = primaryFile([](ChunkWriter& w) {
        w.begin(EDITOR_BLOCK);
        meshObject(w, "Only", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
        w.end();
    });
    auto r = importBytes(objectFirst);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 1);
    EXPECT_STREQ(r->model.objects[0].name, "Only");
    EXPECT_EQ(r->model.objects[0].faceCount, 1);
    // The object is a counted child of the editor's walk, with its progress line.
    EXPECT_EQ(r->out, kOpening + progressLines({0}) + progressLines({0}) +
                          "Computing face normals...\n\tSub object 0...\nDone with face normals...\n" + kClosing);

    auto materialFirst = primaryFile([](ChunkWriter& w) {
        w.begin(EDITOR_BLOCK);
        materialBlock(w, "First", "a.bmp");
        meshObject(w, "O", {0, 0, 0}, {}, "First");
        w.end();
    });
    auto m = importBytes(materialFirst);
    ASSERT_EQ(m->model.materialCount, 1);
    EXPECT_STREQ(m->model.materials[0].bitmapFile, "a.bmp");
    ASSERT_EQ(m->model.objectCount, 1);
    // The texture flag shows that the object's material name was matched to the material read in
    // first place, bitmap included.
    EXPECT_TRUE(m->model.objects[0].hasTexture);
}

TEST(EditorBlock, EmptyEditorDoesNotSwallowTheNextChunk) {
    auto bytes = primaryFile([](ChunkWriter& w) {
        // This block is a bare header of length 6. Reading a first child without checking that the
        // block has room for one would consume the header of the object that follows.
        w.chunk(EDITOR_BLOCK);
        meshObject(w, "AfterEditor", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 1);
    EXPECT_STREQ(r->model.objects[0].name, "AfterEditor");
}

TEST(SceneWalker, ActsOnItsChunksAtBothLevelsAndSkipsTheRest) {
    auto bytes = primaryFile([](ChunkWriter& w) {
        meshObject(w, "Direct", {1, 2, 3}, {});  // a named object straight in PRIMARY
        w.begin(EDITOR_BLOCK);
        versionChunk(w, 0x3D3E, 3);
        w.begin(VERTEX_LIST);  // mesh and material chunks out of place are skipped whole
        w.u16(1);
        w.f32(9);
        w.f32(9);
        w.f32(9);
        w.end();
        w.begin(MATERIAL_NAME);
        w.cstr("Stray");
        w.end();
        w.begin(PRIMARY);  // a PRIMARY as a child is skipped with all it holds
        meshObject(w, "Hidden", {0, 0, 0}, {});
        w.end();
        w.chunk(0x1234);  // a chunk of length 6 reads nothing beyond its header
        meshObject(w, "Inner", {0, 0, 0}, {});
        w.end();
        // The walker does not go down into the keyframer block, so an object inside it must not be
        // imported.
        w.begin(KEYFRAMER_BLOCK);
        meshObject(w, "InKeyframer", {0, 0, 0}, {});
        w.end();
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    // The count of two rules out "Hidden" and "InKeyframer"; the names below show that objects
    // keep file order across the two levels.
    ASSERT_EQ(r->model.objectCount, 2);
    EXPECT_STREQ(r->model.objects[0].name, "Direct");
    EXPECT_STREQ(r->model.objects[1].name, "Inner");
    EXPECT_EQ(r->model.materialCount, 0);
}

TEST(SceneWalker, ChildLongerThanItsParentIsReadWholeAndTheWalkGoesOnAfterIt) {
    // The editor block's last object claims 30 bytes more than it has: the object after
    // the editor block falls inside it and is skipped by the mesh walker; PRIMARY's walk
    // goes on after the long child.
    ChunkWriter inner;
    // The object is built in a writer of its own because its size has to be known before the long
    // chunk's length is written.
    meshObject(inner, "Swallowed", {0, 0, 0}, {});
    const auto swallowed = inner.data();
    auto bytes = primaryFile([&](ChunkWriter& w) {
        w.begin(EDITOR_BLOCK);
        versionChunk(w, 0x3D3E, 3);
        w.begin(NAMED_OBJECT);
        w.cstr("Long");
        // The header and name are already written, so stepping back 11 bytes gives the offset
        // where the chunk begins. Its claimed length is then those 11 bytes plus the size of the
        // swallowed object.
        const size_t start = w.size() - 11;  // NAMED_OBJECT header (6) + "Long\0" (5)
        w.endWithLength(static_cast<uint32_t>(w.size() - start + swallowed.size()));
        // The editor block closes before the swallowed bytes are added, so its own length ends
        // short of where its last child claims to end.
        w.end();
        w.bytes(swallowed.data(), swallowed.size());
        meshObject(w, "After", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    // If PRIMARY's walk resumed at the editor block's stated end instead, "Swallowed" would be
    // imported as a third object.
    ASSERT_EQ(r->model.objectCount, 2);
    EXPECT_STREQ(r->model.objects[0].name, "Long");
    EXPECT_STREQ(r->model.objects[1].name, "After");
}

TEST(ImportDriver, ImportAppendsToTheModel) {
    auto bytes = editorFile([](ChunkWriter& w) {
        materialBlock(w, "M");
        meshObject(w, "O", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = ::testing::TempDir() + "append_" + std::to_string(getpid()) + ".3ds";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the bytes to disk before the importer opens the file by its path.
    std::fclose(f);
    // A fresh importer is used, so the appending has to rest on what the model already holds and
    // not on state kept from the first import.
    ModelImporter second;
    second.setLog(nullptr);
    EXPECT_TRUE(second.importFile(r->model, path.c_str()));
    std::remove(path.c_str());
    // Both imports bring the same names, "O" and "M". Entries with equal names are kept side by
    // side, neither merged nor replaced.
    EXPECT_EQ(r->model.objectCount, 2);
    EXPECT_EQ(r->model.materialCount, 2);
    EXPECT_TRUE(isModelSafeToDraw(r->model));
}

}  // namespace
