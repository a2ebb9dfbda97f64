// SPDX-License-Identifier: MIT
// Named objects and mesh chunks: names, axes, faces, texture coordinates, material links.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "fresh_array.h"
#include "import_support.h"

using namespace import3ds;

namespace {

TEST(MeshChunks, ObjectFieldsFromTheirChunks) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Box");
        w.begin(TRIANGLE_MESH);
        w.begin(VERTEX_LIST);
        w.u16(2);
        for (float f : {1.f, 2.f, 3.f, -4.f, 5.5f, 0.f}) w.f32(f);
        w.end();
        w.begin(TEXCOORD_LIST);
        w.u16(2);
        for (float f : {0.25f, 0.75f, -1.f, 2.f}) w.f32(f);
        w.end();
        w.begin(FACE_LIST);
        w.u16(1);
        for (uint16_t v : std::initializer_list<uint16_t>{1, 0, 1, 0xFFFF}) w.u16(v);  // flags have no effect
        w.end();
        w.end();
        w.end();
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, 1);
    const MeshObject& o = r->model.objects[0];
    EXPECT_STREQ(o.name, "Box");
    ASSERT_EQ(o.vertexCount, 2);
    // Stored (x, y, z) is held as (x, z, -y).
    EXPECT_EQ(o.positions[0].x, 1.f);
    EXPECT_EQ(o.positions[0].y, 3.f);
    EXPECT_EQ(o.positions[0].z, -2.f);
    EXPECT_EQ(o.positions[1].x, -4.f);
    EXPECT_EQ(o.positions[1].y, 0.f);
    EXPECT_EQ(o.positions[1].z, -5.5f);
    ASSERT_EQ(o.texCoordCount, 2);
    EXPECT_EQ(o.texCoords[0].u, 0.25f);
    EXPECT_EQ(o.texCoords[0].v, 0.75f);
    EXPECT_EQ(o.texCoords[1].u, -1.f);
    ASSERT_EQ(o.faceCount, 1);
    EXPECT_EQ(o.faces[0].vertex[0], 1);
    EXPECT_EQ(o.faces[0].vertex[1], 0);
    EXPECT_EQ(o.faces[0].vertex[2], 1);
    EXPECT_EQ(o.materialIndex, 0);
    EXPECT_FALSE(o.hasTexture);
}

TEST(MeshChunks, ObjectWithoutMeshKeepsZeroCountsAndNoArrays) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Lamp");
        w.chunk(0x4600, {1, 2, 3, 4});  // a light, not a mesh
        w.end();
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, 1);
    const MeshObject& o = r->model.objects[0];
    EXPECT_EQ(o.vertexCount + o.faceCount + o.texCoordCount, 0);
    EXPECT_EQ(o.positions, nullptr);
    EXPECT_EQ(o.faces, nullptr);
    EXPECT_EQ(o.texCoords, nullptr);
    EXPECT_NE(o.normals, nullptr);  // every object gets a (here empty) normals array
}

TEST(MeshChunks, HighFaceIndicesStayPositive) {
    std::vector<float> positions(3 * 40000, 0.f);
    positions[3 * 39999] = 1.f;
    positions[3 * 32768 + 1] = 1.f;
    auto bytes = editorFile([&](ChunkWriter& w) { meshObject(w, "Big", positions, {0, 39999, 32768}); });
    auto r = importBytes(bytes);
    const MeshObject& o = r->model.objects[0];
    ASSERT_EQ(o.faceCount, 1);
    EXPECT_EQ(o.faces[0].vertex[1], 39999);
    EXPECT_EQ(o.faces[0].vertex[2], 32768);
}

TEST(MeshChunks, FaceListNestedChunksAreMetAsSiblingsAndTalliesBalance) {
    // FACE_LIST { 2 faces, FACE_MATERIAL, smoothing groups }, then a texture coordinate
    // list after it inside the same mesh, then a second object: all read from the right place.
    auto bytes = editorFile([](ChunkWriter& w) {
        materialBlock(w, "Paint", "paint.bmp");
        w.begin(NAMED_OBJECT);
        w.cstr("Quad");
        w.begin(TRIANGLE_MESH);
        w.begin(VERTEX_LIST);
        w.u16(4);
        for (int i = 0; i < 12; ++i) w.f32(static_cast<float>(i % 5));
        w.end();
        w.begin(FACE_LIST);
        w.u16(2);
        for (uint16_t v : std::initializer_list<uint16_t>{0, 1, 2, 0, 0, 2, 3, 0}) w.u16(v);
        w.begin(FACE_MATERIAL);
        w.cstr("Paint");
        w.u16(2);
        w.u16(0);
        w.u16(1);
        w.end();
        w.begin(0x4150);
        w.u32(1);
        w.u32(1);
        w.end();
        w.end();
        w.begin(TEXCOORD_LIST);
        w.u16(4);
        for (int i = 0; i < 8; ++i) w.f32(0.5f);
        w.end();
        w.end();
        w.end();
        meshObject(w, "Next", {0, 0, 0}, {});
    });
    auto r = importBytes(bytes);
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objectCount, 2);
    const MeshObject& o = r->model.objects[0];
    EXPECT_EQ(o.faceCount, 2);
    EXPECT_EQ(o.materialIndex, 0);
    EXPECT_TRUE(o.hasTexture);
    EXPECT_EQ(o.texCoordCount, 4);
    EXPECT_STREQ(r->model.objects[1].name, "Next");
}

TEST(MeshChunks, MeshChunksOutsideTriangleMeshAndNestedMeshesFillTheSameObject) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Odd");
        w.begin(VERTEX_LIST);  // directly in the object
        w.u16(3);
        for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) w.f32(f);
        w.end();
        w.begin(TRIANGLE_MESH);
        w.begin(TRIANGLE_MESH);  // a mesh inside a mesh
        w.begin(FACE_LIST);
        w.u16(1);
        for (uint16_t v : std::initializer_list<uint16_t>{0, 1, 2, 0}) w.u16(v);
        w.end();
        w.end();
        w.begin(0x4160);  // local axes: skipped whole
        for (int i = 0; i < 12; ++i) w.f32(1.f);
        w.end();
        w.end();
        w.end();
    });
    auto r = importBytes(bytes);
    const MeshObject& o = r->model.objects[0];
    EXPECT_EQ(o.vertexCount, 3);
    EXPECT_EQ(o.faceCount, 1);
}

TEST(MeshChunks, SecondListReplacesTheFirst) {
    auto bytes = editorFile([](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Twice");
        for (int n : {2, 1}) {
            w.begin(VERTEX_LIST);
            w.u16(static_cast<uint16_t>(n));
            for (int i = 0; i < 3 * n; ++i) w.f32(static_cast<float>(n));
            w.end();
        }
        w.end();
    });
    auto r = importBytes(bytes);  // the first array is released: the leak checker watches
    const MeshObject& o = r->model.objects[0];
    ASSERT_EQ(o.vertexCount, 1);
    EXPECT_EQ(o.positions[0].x, 1.f);
}

struct GroupCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> materialsBefore;  // name, bitmap
    std::vector<std::string> groups;
    std::vector<std::pair<std::string, std::string>> materialsAfter;
    int32_t index;
    bool textured;
};

class MaterialGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(MaterialGroup, LinksTheObjectToItsMaterial) {
    const GroupCase& c = GetParam();
    auto bytes = editorFile([&](ChunkWriter& w) {
        for (auto& m : c.materialsBefore) materialBlock(w, m.first, m.second);
        w.begin(NAMED_OBJECT);
        w.cstr("O");
        w.begin(TRIANGLE_MESH);
        w.begin(FACE_LIST);
        w.u16(0);
        for (const std::string& g : c.groups) {
            w.begin(FACE_MATERIAL);
            w.cstr(g);
            w.u16(0);
            w.end();
        }
        w.end();
        w.end();
        w.end();
        for (auto& m : c.materialsAfter) materialBlock(w, m.first, m.second);
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, 1);
    EXPECT_EQ(r->model.objects[0].materialIndex, c.index);
    EXPECT_EQ(r->model.objects[0].hasTexture, c.textured);
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, MaterialGroup,
    ::testing::Values(
        GroupCase{"second of two", {{"A", ""}, {"B", ""}}, {"B"}, {}, 1, false},
        GroupCase{"case counts", {{"A", ""}, {"Bark", ""}}, {"bark"}, {}, -1, false},
        GroupCase{"first of equal names", {{"X", ""}, {"X", "x.bmp"}}, {"X"}, {}, 0, false},
        GroupCase{"bitmap sets texture", {{"X", "x.bmp"}}, {"X"}, {}, 0, true},
        GroupCase{"no material yet keeps 0", {}, {"Later"}, {{"Later", "l.bmp"}}, 0, false},
        GroupCase{"later material is not found", {{"A", ""}}, {"Later"}, {{"Later", ""}}, -1, false},
        GroupCase{"last group decides, texture stays", {{"T", "t.bmp"}, {"P", ""}}, {"T", "P"}, {}, 1, true},
        // The texture flag set by the first group would point at no material: cleared.
        GroupCase{"texture without material is cleared", {{"T", "t.bmp"}}, {"T", "Gone"}, {}, -1, false}),
    [](const ::testing::TestParamInfo<GroupCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace

namespace {

TEST(MaterialGroup, ManyMaterialsFirstOfEachNameWhileTheListGrows) {
    // Materials and objects interleaved, so lookups see the list at several sizes; names
    // repeat, so the first of equal names must win after every growth of the index.
    std::vector<std::string> names;
    std::vector<std::string> groups;
    auto bytes = editorFile([&](ChunkWriter& w) {
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 200; ++i) {
                names.push_back("m" + std::to_string((round * 200 + i) % 700));
                materialBlock(w, names.back(), i % 3 == 0 ? "t.bmp" : "");
            }
            for (int g : {0, 1, 42, 699, 650, 7000}) {
                groups.push_back("m" + std::to_string(g + round));
                meshObject(w, "o", {0, 0, 0}, {}, groups.back());
            }
        }
    });
    auto r = importBytes(bytes);
    ASSERT_EQ(r->model.objectCount, static_cast<int32_t>(groups.size()));
    size_t seen = 0;
    for (size_t o = 0; o < groups.size(); ++o) {
        const size_t known = 200 * (o / 6 + 1);  // materials read before this object
        int32_t expected = -1;
        for (size_t i = 0; i < known && expected < 0; ++i)
            if (names[i] == groups[o]) expected = static_cast<int32_t>(i);
        EXPECT_EQ(r->model.objects[o].materialIndex, expected) << groups[o];
        seen += expected >= 0;
    }
    EXPECT_GT(seen, groups.size() / 2);
}

}  // namespace

namespace {

// A file that ends inside a list: the entries it gives are kept, and every byte it leaves
// unread is zero, the rest of a partial record included (a partial face is dropped whole).
// Before each import, blocks of the lists' sizes are filled with 0xA5 and released, so an
// array made from them shows any byte that the import left unwritten; the sanitizer build's
// allocator fills new blocks on its own.
enum class List { Positions, TexCoords, Faces };

struct CutCase {
    const char* what;
    List list;
    size_t cutBytes;  // record bytes of that list present in the file
};

class ShortList : public ::testing::TestWithParam<CutCase> {};

constexpr uint16_t CUT_ENTRIES = 100;

void dirtyFreedBlocks() {
    for (size_t size : {sizeof(Vec3) * CUT_ENTRIES, sizeof(Vec2) * CUT_ENTRIES}) {
        std::vector<uint8_t*> blocks;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(new uint8_t[size]);
            std::memset(blocks.back(), 0xA5, size);
        }
        for (uint8_t* b : blocks) delete[] b;
    }
}

TEST_P(ShortList, KeepsWhatWasReadAndZeroesTheRest) {
    const CutCase& c = GetParam();
    std::vector<uint8_t> records[3];
    size_t at[3] = {};  // offset of each list's records in the file
    auto bytes = editorFile([&](ChunkWriter& w) {
        w.begin(NAMED_OBJECT);
        w.cstr("Cut");
        w.begin(TRIANGLE_MESH);
        const uint16_t ids[3] = {VERTEX_LIST, TEXCOORD_LIST, FACE_LIST};
        for (int list = 0; list < 3; ++list) {
            w.begin(ids[list]);
            w.u16(CUT_ENTRIES);
            at[list] = w.size();
            for (uint16_t i = 0; i < CUT_ENTRIES; ++i) {
                if (list == 0) for (int k = 0; k < 3; ++k) w.f32(1.0f + i + 0.25f * static_cast<float>(k));
                if (list == 1) for (int k = 0; k < 2; ++k) w.f32(0.5f + i - static_cast<float>(k));
                if (list == 2) for (int k = 0; k < 4; ++k) w.u16(static_cast<uint16_t>(k == 3 ? 7 : (i + k) % 99 + 1));
            }
            records[list].assign(w.data().begin() + static_cast<long>(at[list]), w.data().end());
            w.end();
        }
        w.end();
        w.end();
    });
    const int cutList = static_cast<int>(c.list);
    bytes.resize(at[cutList] + c.cutBytes);
    // What the model must hold: the records as far as the file goes, zero bytes after.
    records[cutList].resize(c.cutBytes);
    records[cutList].resize(CUT_ENTRIES * (c.list == List::TexCoords ? 8u : c.list == List::Faces ? 8u : 12u), 0);
    std::vector<Vec3> positions(CUT_ENTRIES);
    std::memcpy(positions.data(), records[0].data(), sizeof(Vec3) * CUT_ENTRIES);
    for (Vec3& p : positions) p = Vec3{p.x, p.z, -p.y};
    std::vector<Triangle> faces(CUT_ENTRIES, Triangle{{0, 0, 0}});
    const size_t wholeFaces = c.list == List::Faces ? c.cutBytes / 8 : CUT_ENTRIES;
    for (size_t f = 0; f < wholeFaces; ++f)
        for (size_t k = 0; k < 3; ++k) faces[f].vertex[k] = records[2][8 * f + 2 * k] | (records[2][8 * f + 2 * k + 1] << 8);

    dirtyFreedBlocks();
    auto r = importBytes(bytes);
    EXPECT_FALSE(r->ok);
    ASSERT_EQ(r->model.objectCount, 1);
    const MeshObject& o = r->model.objects[0];
    ASSERT_EQ(o.vertexCount, CUT_ENTRIES);
    EXPECT_EQ(std::memcmp(o.positions, positions.data(), sizeof(Vec3) * CUT_ENTRIES), 0);
    if (c.list == List::Positions) {
        EXPECT_EQ(o.texCoords, nullptr);
        EXPECT_EQ(o.faceCount, 0);
        return;
    }
    ASSERT_EQ(o.texCoordCount, CUT_ENTRIES);
    EXPECT_EQ(std::memcmp(o.texCoords, records[1].data(), sizeof(Vec2) * CUT_ENTRIES), 0);
    if (c.list == List::TexCoords) {
        EXPECT_EQ(o.faceCount, 0);
        return;
    }
    ASSERT_EQ(o.faceCount, CUT_ENTRIES);
    EXPECT_EQ(std::memcmp(o.faces, faces.data(), sizeof(Triangle) * CUT_ENTRIES), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FileEndsInside, ShortList,
    ::testing::Values(CutCase{"positions_none", List::Positions, 0},
                      CutCase{"positions_mid_record", List::Positions, 37 * 12 + 5},
                      CutCase{"positions_last_byte_missing", List::Positions, 100 * 12 - 1},
                      CutCase{"texcoords_one_record", List::TexCoords, 8},
                      CutCase{"texcoords_mid_record", List::TexCoords, 61 * 8 + 3},
                      CutCase{"faces_none", List::Faces, 0},
                      CutCase{"faces_three_records", List::Faces, 3 * 8},
                      CutCase{"faces_mid_record", List::Faces, 50 * 8 + 6},
                      CutCase{"faces_last_byte_missing", List::Faces, 100 * 8 - 1}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.what); });

}  // namespace

namespace {

// Faulting pages in must keep what a block holds. The block is larger than any the C
// library serves from its heap, so it comes fresh: its first page is not in memory and the
// prefault runs over the whole block, across the half already written; then over a block
// in memory, from and to offsets inside its pages.
TEST(FreshArray, PrefaultKeepsTheContents) {
    const size_t size = 40u << 20;
    std::vector<uint8_t> pattern(size / 2);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 131u + 7u);
    uint8_t* block = newUnzeroedArray<uint8_t>(size / 2 * 2);
    ASSERT_NE(block, nullptr);
    std::memcpy(block + size / 2, pattern.data(), pattern.size());
    prefaultPages(block, size);
    EXPECT_EQ(std::memcmp(block + size / 2, pattern.data(), pattern.size()), 0);
    std::memcpy(block, pattern.data(), pattern.size());
    prefaultPages(block + 123, size / 2 - 200);
    EXPECT_EQ(std::memcmp(block, pattern.data(), pattern.size()), 0);
    delete[] block;
}

}  // namespace
