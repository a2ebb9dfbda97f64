// SPDX-License-Identifier: MIT
// Hostile input: truncation, wrong lengths, unterminated names, huge and deep chunks,
// counts larger than their chunk, bad indices, too many materials. Every import must end,
// stay inside its buffers (the sanitizer build watches) and give a model safe to draw
// (importBytes checks that on every model).
#include <gtest/gtest.h>

#include "import_support.h"

using namespace import3ds;

namespace {

std::vector<uint8_t> sampleFile() {
    Scene scene;
    scene.materials.push_back({"Wood", {200, 150, 90}, "wood.bmp", true});
    scene.materials.push_back({"Plain", {10, 20, 30}, "", false});
    scene.objects.push_back({"Tri", {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 2}, {0, 0, 1, 0, 0, 1}, "Wood"});
    scene.objects.push_back({"Quad", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, {}, "Plain"});
    scene.keyframer = headerOnlyKeyframer();
    return writeScene(scene);
}

TEST(Hostile, TruncationAtEveryByteEndsAndReportsIt) {
    const std::vector<uint8_t> full = sampleFile();
    for (size_t len = 0; len < full.size(); ++len) {
        auto r = importBytes({full.begin(), full.begin() + static_cast<long>(len)});
        EXPECT_FALSE(r->ok) << len;
        EXPECT_TRUE(r->endedEarly) << len;
        // Two bytes are the PRIMARY identifier; fewer do not name it.
        EXPECT_EQ(r->status, len >= 2 ? ImportStatus::EndedEarly : ImportStatus::NotA3ds) << len;
        if (len >= 2) {
            EXPECT_NE(r->out.find("ended inside a chunk"), std::string::npos) << len;
            EXPECT_NE(r->out.find("Done with model.3ds file"), std::string::npos) << len;
        }
    }
    // What was read before the end stays: cut inside the second object, the first is whole.
    const size_t cut = full.size() - 60;
    auto r = importBytes({full.begin(), full.begin() + static_cast<long>(cut)});
    ASSERT_GE(r->model.objectCount, 1);
    EXPECT_EQ(r->model.objects[0].faceCount, 1);
    EXPECT_TRUE(r->model.objects[0].hasTexture);
}

TEST(Hostile, AnyLengthAtAnyOffsetEnds) {
    const std::vector<uint8_t> full = sampleFile();
    const uint32_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 0x7FFFFFFF, 0xFFFFFFFF};
    for (size_t at = 0; at + 4 <= full.size(); ++at) {
        for (uint32_t length : lengths) {
            std::vector<uint8_t> bytes = full;
            for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
            auto r = importBytes(bytes);
            if (testing::Test::HasFailure()) FAIL() << "offset " << at << " length " << length;
        }
    }
}

TEST(Hostile, NamesWithoutNulStopAtTheChunkEnd) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.bytes("abc", 3);  // no NUL: the name is what the chunk holds
        w.end();
        w.begin(NAMED_OBJECT);
        const std::string longName(300, 'x');
        w.cstr(longName);  // kept to 254 characters, the rest consumed in step
        w.begin(TRIANGLE_MESH);
        w.begin(VERTEX_LIST);
        w.u16(1);
        w.f32(1);
        w.f32(2);
        w.f32(3);
        w.end();
        w.end();
        w.end();
        w.begin(NAMED_OBJECT);
        w.cstr("ok");
        w.end();
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 3);
    EXPECT_STREQ(r->model.objects[0].name, "abc");
    EXPECT_EQ(std::string(r->model.objects[1].name), std::string(254, 'x'));
    EXPECT_EQ(r->model.objects[1].vertexCount, 1);
    EXPECT_STREQ(r->model.objects[2].name, "ok");
}

TEST(Hostile, HugeUnknownChunkIsSkippedInPieces) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.chunk(0x1234, std::vector<uint8_t>(10 * 1024 * 1024, 0xAB));
        meshObject(w, "After", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 1);
    EXPECT_STREQ(r->model.objects[0].name, "After");
}

TEST(Hostile, DeepNestingIsSkippedBelowTheDepthLimit) {
    for (uint16_t id : {EDITOR_BLOCK, TRIANGLE_MESH, TEXTURE_MAP}) {
        auto bytes = editorFile([&](ChunkWriter& w) {
            if (id == TRIANGLE_MESH) {
                w.begin(NAMED_OBJECT);
                w.cstr("Deep");
            } else if (id == TEXTURE_MAP) {
                w.begin(MATERIAL_BLOCK);
            }
            for (int i = 0; i < 100000; ++i) w.begin(id);
            for (int i = 0; i < 100000; ++i) w.end();
            if (id != EDITOR_BLOCK) w.end();
            meshObject(w, "After", {0, 0, 0}, {});
        });
        auto r = importBytes(bytes);
        EXPECT_TRUE(r->ok) << id;
        ASSERT_GE(r->model.objectCount, 1);
        EXPECT_STREQ(r->model.objects.back().name, "After") << id;
    }
}

TEST(Hostile, CountsLargerThanTheirChunkAreCutToTheRecordsPresent) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Liar");
        w.begin(VERTEX_LIST);  // 65535 claimed in a 10-byte chunk
        w.u16(65535);
        w.u32(0);
        w.u16(0);
        w.end();
        w.begin(VERTEX_LIST);  // 65535 claimed, 3 present
        w.u16(65535);
        for (int i = 0; i < 9; ++i) w.f32(static_cast<float>(i));
        w.end();
        w.begin(FACE_LIST);  // 1000 claimed, 1 present plus 3 stray bytes
        w.u16(1000);
        for (uint16_t v : std::initializer_list<uint16_t>{0, 1, 2, 0}) w.u16(v);
        w.bytes("xyz", 3);
        w.end();
        w.begin(TEXCOORD_LIST);
        w.u16(500);
        w.f32(0.5f);
        w.f32(0.5f);
        w.end();
        w.end();
        meshObject(w, "After", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 2);
    const MeshObject& o = r->model.objects[0];
    EXPECT_EQ(o.vertexCount, 3);
    EXPECT_EQ(o.positions[2].x, 6.f);
    EXPECT_EQ(o.faceCount, 1);
    EXPECT_EQ(o.texCoordCount, 3);  // one given, padded to the vertex count
    EXPECT_EQ(o.texCoords[0].u, 0.5f);
    EXPECT_EQ(o.texCoords[2].u, 0.f);
    EXPECT_EQ(r->report.cutCounts, 4);
    EXPECT_EQ(r->report.paddedTexCoordLists, 1);
    EXPECT_STREQ(r->model.objects[1].name, "After");
}

TEST(Hostile, FacesNamingMissingVerticesAreDropped) {
    auto bytes = editorFile([](ChunkWriter& w) {
        meshObject(w, "Some", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1, 3, 9, 9, 9, 2, 1, 0});
        w.begin(NAMED_OBJECT);  // faces without any vertex list
        w.cstr("NoVertices");
        w.begin(FACE_LIST);
        w.u16(1);
        for (uint16_t v : std::initializer_list<uint16_t>{0, 0, 0, 0}) w.u16(v);
        w.end();
        w.end();
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, 2);
    const MeshObject& o = r->model.objects[0];
    ASSERT_EQ(o.faceCount, 2);  // order of the kept faces is kept
    EXPECT_EQ(o.faces[0].vertex[2], 2);
    EXPECT_EQ(o.faces[1].vertex[0], 2);
    EXPECT_EQ(r->model.objects[1].faceCount, 0);
    EXPECT_EQ(r->report.droppedFaces, 3);
}

TEST(Hostile, MaterialsBeyondTheTextureSlotsDrawUntextured) {
    auto bytes = editorFile([](ChunkWriter& w) {
        for (int i = 0; i < 102; ++i) materialBlock(w, "m" + std::to_string(i), "t.bmp");
        for (int i : {99, 100, 101}) meshObject(w, "o" + std::to_string(i), {0, 0, 0}, {}, "m" + std::to_string(i));
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, 3);
    EXPECT_TRUE(r->model.objects[0].hasTexture);
    EXPECT_EQ(r->model.objects[1].materialIndex, 100);  // keeps its colour
    EXPECT_FALSE(r->model.objects[1].hasTexture);
    EXPECT_FALSE(r->model.objects[2].hasTexture);
    EXPECT_EQ(r->report.clearedTextureFlags, 2);
}

}  // namespace
