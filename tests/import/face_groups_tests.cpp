// SPDX-License-Identifier: MIT
// Face groups kept on request: material groups and smoothing masks as the file gives them,
// bounded and made safe with the faces, and nothing else of the import changed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "face_group_files.h"
#include "import_support.h"

using namespace import3ds;

namespace {

void keepFaceGroups(LoadOptions& options) { options.keepFaceGroups = true; }

Scene coloured(Scene layout) {
    layout.materials = {{"Red", {255, 0, 0}}, {"Blue", {0, 0, 255}}};
    return layout;
}

void expectSameObject(const MeshObject& a, const MeshObject& b) {
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.faceCount, b.faceCount);
    EXPECT_EQ(a.texCoordCount, b.texCoordCount);
    EXPECT_EQ(a.materialIndex, b.materialIndex);
    EXPECT_EQ(a.hasTexture, b.hasTexture);
    EXPECT_EQ(std::memcmp(a.name, b.name, NAME_SIZE), 0);
    const auto vertices = static_cast<size_t>(a.vertexCount), faces = static_cast<size_t>(a.faceCount);
    EXPECT_EQ(std::memcmp(a.positions, b.positions, vertices * sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(a.normals, b.normals, vertices * sizeof(Vec3)), 0);
    EXPECT_EQ(std::memcmp(a.faces, b.faces, faces * sizeof(Triangle)), 0);
    EXPECT_EQ(a.texCoords == nullptr, b.texCoords == nullptr);
}

TEST(FaceGroups, KeptOnlyWhenAskedAndNothingElseChanges) {
    Scene layout = coloured(boxScene());
    layout.objects[0].groups = {{"Red", {0, 1, 2}}, {"Blue", {3, 4}}};
    layout.objects[0].smoothing = true;
    layout.objects[0].masks = sideMasks();
    layout.objects[0].faces[5] = 40;  // face 1 names a missing vertex: dropped, and the groups follow
    const std::vector<uint8_t> bytes = writeScene(layout);
    auto off = importBytes(bytes);
    auto on = importBytes(bytes, "model.3ds", keepFaceGroups);
    EXPECT_EQ(off->ok, on->ok);
    EXPECT_EQ(off->out, on->out);
    EXPECT_EQ(std::memcmp(&off->report, &on->report, sizeof(SafetyReport)), 0);
    ASSERT_EQ(off->model.objects.size(), 1u);
    ASSERT_EQ(on->model.objects.size(), 1u);
    EXPECT_EQ(off->model.objects[0].faceGroups, nullptr);
    expectSameObject(off->model.objects[0], on->model.objects[0]);
    ASSERT_NE(on->model.objects[0].faceGroups, nullptr);
    EXPECT_EQ(on->model.objects[0].faceGroups->groupCount, 2);
}

struct Expected {
    std::string name;
    int32_t material;
    std::vector<uint16_t> faces;
};

struct LyingCase {
    const char* name;
    std::function<void(Scene&)> change;
    std::vector<Expected> groups;
    bool masks;                          // the object keeps masks
    std::vector<uint32_t> maskValues;    // then these, one per face kept
};

std::vector<uint32_t> sequence(uint32_t from, uint32_t count) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < count; ++i) v.push_back(from + i);
    return v;
}

std::vector<uint32_t> padded(std::vector<uint32_t> v, size_t size) {
    v.resize(size, 0);
    return v;
}

class LyingFaceGroups : public ::testing::TestWithParam<LyingCase> {};

TEST_P(LyingFaceGroups, AreBoundedAndSafe) {
    Scene layout = coloured(boxScene());
    layout.objects[0].smoothing = true;
    layout.objects[0].masks = sequence(100, 12);
    GetParam().change(layout);
    auto r = importBytes(writeScene(layout), "model.3ds", keepFaceGroups);  // checks isModelSafeToDraw
    EXPECT_TRUE(r->ok);
    ASSERT_EQ(r->model.objects.size(), 1u);
    const MeshObject& o = r->model.objects[0];
    ASSERT_NE(o.faceGroups, nullptr);
    const FaceGroups& g = *o.faceGroups;
    ASSERT_EQ(g.groupCount, static_cast<int32_t>(GetParam().groups.size()));
    for (size_t i = 0; i < GetParam().groups.size(); ++i) {
        const Expected& e = GetParam().groups[i];
        EXPECT_STREQ(g.groups[i].name, e.name.c_str());
        EXPECT_EQ(g.groups[i].materialIndex, e.material) << e.name;
        EXPECT_EQ(std::vector<uint16_t>(g.groups[i].faces, g.groups[i].faces + g.groups[i].faceCount), e.faces)
            << e.name;
    }
    if (!GetParam().masks) {
        EXPECT_EQ(g.masks, nullptr);
        EXPECT_EQ(g.maskCount, 0);
        return;
    }
    ASSERT_NE(g.masks, nullptr);
    EXPECT_EQ(g.maskCount, o.faceCount);
    EXPECT_EQ(std::vector<uint32_t>(g.masks, g.masks + g.maskCount), GetParam().maskValues);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LyingFaceGroups,
    ::testing::Values(
        LyingCase{"AsStored", [](Scene& s) { s.objects[0].groups = {{"Red", {0, 1}}, {"Blue", {2, 3}}}; },
                  {{"Red", 0, {0, 1}}, {"Blue", 1, {2, 3}}}, true, sequence(100, 12)},
        LyingCase{"CountPastTheChunk", [](Scene& s) { s.objects[0].groups = {{"Blue", {4, 5}, 50}, {"Red", {6}}}; },
                  {{"Blue", 1, {4, 5}}, {"Red", 0, {6}}}, true, sequence(100, 12)},
        LyingCase{"FaceNumbersPastTheFaces", [](Scene& s) { s.objects[0].groups = {{"Red", {0, 11, 12, 500, 65535}}}; },
                  {{"Red", 0, {0, 11}}}, true, sequence(100, 12)},
        LyingCase{"GroupNamingNoMaterial", [](Scene& s) { s.objects[0].groups = {{"Green", {1}}, {"", {2}}}; },
                  {{"Green", -1, {1}}, {"", -1, {2}}}, true, sequence(100, 12)},
        LyingCase{"NoMaterialsAtAll",
                  [](Scene& s) {
                      s.materials.clear();
                      s.objects[0].groups = {{"Red", {0}}};
                  },
                  {{"Red", -1, {0}}}, true, sequence(100, 12)},
        LyingCase{"FewerMasksThanFaces", [](Scene& s) { s.objects[0].masks->resize(5); }, {}, true,
                  padded(sequence(100, 5), 12)},
        LyingCase{"MoreMasksThanFaces", [](Scene& s) { s.objects[0].masks = sequence(100, 20); }, {}, true,
                  sequence(100, 12)},
        LyingCase{"EmptySmoothingChunk", [](Scene& s) { s.objects[0].masks->clear(); }, {}, true,
                  std::vector<uint32_t>(12, 0)},
        LyingCase{"NoSmoothingChunk",
                  [](Scene& s) {
                      s.objects[0].smoothing = false;
                      s.objects[0].groups = {{"Red", {3}}};
                  },
                  {{"Red", 0, {3}}}, false, {}},
        LyingCase{"DroppedFacesRenumberGroupsAndMasks",
                  [](Scene& s) {
                      s.objects[0].faces[3 * 1 + 2] = 99;  // faces 1 and 4 name a missing vertex
                      s.objects[0].faces[3 * 4] = 8;
                      s.objects[0].groups = {{"Red", {0, 1, 2, 5}}, {"Blue", {11, 4}}};
                  },
                  {{"Red", 0, {0, 1, 3}}, {"Blue", 1, {9}}}, true,
                  {100, 102, 103, 105, 106, 107, 108, 109, 110, 111}},
        // No face left: no masks, as after a face list of no faces; the groups stay, empty.
        LyingCase{"EveryFaceDropped",
                  [](Scene& s) {
                      for (size_t f = 0; f < s.objects[0].faces.size(); f += 3) s.objects[0].faces[f] = 99;
                      s.objects[0].groups = {{"Red", {0, 1}}};
                  },
                  {{"Red", 0, {}}}, false, {}}),
    [](const ::testing::TestParamInfo<LyingCase>& row) { return row.param.name; });

TEST(FaceGroups, MasksBeforeAnyFacesAndGroupsOfAReplacedFaceListAreNotKept) {
    // NAMED_OBJECT { TRIANGLE_MESH { SMOOTH_GROUP, VERTEX_LIST, FACE_LIST { 1 face, group },
    // FACE_LIST { 1 face } } }: the masks number no faces, the group numbers the first list.
    auto r = importBytes(editorFile([](ChunkWriter& w) {
                             w.begin(NAMED_OBJECT);
                             w.cstr("o");
                             w.begin(TRIANGLE_MESH);
                             w.chunk(SMOOTH_GROUP, {1, 0, 0, 0});
                             w.begin(VERTEX_LIST);
                             w.u16(3);
                             for (int i = 0; i < 9; ++i) w.f32(float(i == 0 || i == 4 || i == 8));
                             w.end();
                             for (int list = 0; list < 2; ++list) {
                                 w.begin(FACE_LIST);
                                 w.u16(1);
                                 for (int v : {0, 1, 2, 0}) w.u16(static_cast<uint16_t>(v));
                                 if (list == 0) w.chunk(FACE_MATERIAL, {'x', 0, 1, 0, 0, 0});
                                 w.end();
                             }
                             w.end();
                             w.end();
                         }),
                         "model.3ds", keepFaceGroups);
    ASSERT_EQ(r->model.objects.size(), 1u);
    EXPECT_EQ(r->model.objects[0].faceCount, 1);
    EXPECT_EQ(r->model.objects[0].faceGroups, nullptr);
}

// NAMED_OBJECT "o" { TRIANGLE_MESH { VERTEX_LIST { 3 vertices }, then `meshChunks` } }.
void triangleObject(ChunkWriter& w, const std::function<void(ChunkWriter&)>& meshChunks) {
    w.begin(NAMED_OBJECT);
    w.cstr("o");
    w.begin(TRIANGLE_MESH);
    w.begin(VERTEX_LIST);
    w.u16(3);
    for (int i = 0; i < 9; ++i) w.f32(float(i == 0 || i == 4 || i == 8));
    w.end();
    meshChunks(w);
    w.end();
    w.end();
}

// One object after the material "Red", its mesh chunks after the vertex list written by the
// row, the file then cut by `cut` bytes: a group whose count is cut off, a mask cut by the
// file, a header cut after its identifier, chunks declared shorter than their header.
struct EdgeCase {
    const char* name;
    std::function<void(ChunkWriter&)> meshChunks;
    size_t cut;
    int32_t faceCount;
    int32_t objectMaterial;
    std::vector<Expected> groups;
    std::vector<uint32_t> masks;  // empty: none kept
};

void oneFace(ChunkWriter& w) {
    w.u16(1);
    for (int v : {0, 1, 2, 0}) w.u16(static_cast<uint16_t>(v));
}

// FACE_LIST { 1 face, SMOOTH_GROUP { 5 } when `first`, SMOOTH_GROUP { 0xFFFF1234 } }: the
// last 10 bytes of the file are the second mask chunk.
std::function<void(ChunkWriter&)> twoMaskChunks(bool first) {
    return [first](ChunkWriter& w) {
        w.begin(FACE_LIST);
        oneFace(w);
        if (first) w.chunk(SMOOTH_GROUP, {5, 0, 0, 0});
        w.chunk(SMOOTH_GROUP, {0x34, 0x12, 0xFF, 0xFF});
        w.end();
    };
}

void PrintTo(const EdgeCase& row, std::ostream* out) { *out << row.name; }

class FaceGroupEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FaceGroupEdges, KeepWhatTheDecisionsSay) {
    std::vector<uint8_t> bytes = editorFile([](ChunkWriter& w) {
        materialBlock(w, "Red");
        triangleObject(w, GetParam().meshChunks);
    });
    bytes.resize(bytes.size() - GetParam().cut);
    auto r = importBytes(bytes, "model.3ds", keepFaceGroups);
    EXPECT_EQ(r->status, GetParam().cut ? ImportStatus::EndedEarly : ImportStatus::Complete);
    ASSERT_EQ(r->model.objects.size(), 1u);
    const MeshObject& o = r->model.objects[0];
    EXPECT_EQ(o.faceCount, GetParam().faceCount);
    EXPECT_EQ(o.materialIndex, GetParam().objectMaterial);
    const FaceGroups empty;
    const FaceGroups& g = o.faceGroups ? *o.faceGroups : empty;
    ASSERT_EQ(g.groupCount, static_cast<int32_t>(GetParam().groups.size()));
    for (size_t i = 0; i < GetParam().groups.size(); ++i) {
        const Expected& e = GetParam().groups[i];
        EXPECT_STREQ(g.groups[i].name, e.name.c_str());
        EXPECT_EQ(g.groups[i].materialIndex, e.material);
        EXPECT_EQ(std::vector<uint16_t>(g.groups[i].faces, g.groups[i].faces + g.groups[i].faceCount), e.faces);
    }
    EXPECT_EQ(std::vector<uint32_t>(g.masks, g.masks + g.maskCount), GetParam().masks);
    EXPECT_EQ(g.masks == nullptr, GetParam().masks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaceGroupEdges,
    ::testing::Values(
        EdgeCase{"GroupCountCutByItsChunk",
                 [](ChunkWriter& w) {
                     w.begin(FACE_LIST);
                     oneFace(w);
                     w.chunk(FACE_MATERIAL, {'R', 'e', 'd', 0, 9});
                     w.end();
                 },
                 0, 1, 0, {{"Red", 0, {}}}, {}},
        EdgeCase{"GroupCountCutByTheFile",
                 [](ChunkWriter& w) {
                     w.begin(FACE_LIST);
                     oneFace(w);
                     w.chunk(FACE_MATERIAL, {'R', 'e', 'd', 0, 1, 0, 0, 0});
                     w.end();
                 },
                 3, 1, 0, {{"Red", 0, {}}}, {}},
        // The default import links the material named "" (none): the group list follows it.
        EdgeCase{"GroupHeaderCutAfterItsIdentifier",
                 [](ChunkWriter& w) {
                     w.begin(FACE_LIST);
                     oneFace(w);
                     w.chunk(SMOOTH_GROUP, {5, 0, 0, 0});
                     w.chunk(FACE_MATERIAL, {'R', 'e', 'd', 0, 1, 0, 0, 0});
                     w.end();
                 },
                 12, 1, -1, {{"", -1, {}}}, {5}},
        EdgeCase{"MaskChunkShorterThanItsHeader",
                 [](ChunkWriter& w) {
                     w.begin(FACE_LIST);
                     oneFace(w);
                     w.chunk(SMOOTH_GROUP, {5, 0, 0, 0});
                     w.begin(SMOOTH_GROUP);
                     w.endWithLength(2);
                     w.chunk(FACE_MATERIAL, {'R', 'e', 'd', 0, 1, 0, 0, 0});
                     w.end();
                 },
                 0, 1, 0, {{"Red", 0, {0}}}, {0}},
        // A mask chunk cut within its header brings no masks; one cut within a mask keeps
        // the bytes that arrived, as the vertex list does at the file's end.
        EdgeCase{"MaskHeaderCutAfterItsIdentifier", twoMaskChunks(true), 8, 1, 0, {}, {5}},
        EdgeCase{"MaskHeaderCutInItsLength", twoMaskChunks(true), 6, 1, 0, {}, {5}},
        EdgeCase{"FirstMaskHeaderCutAfterItsIdentifier", twoMaskChunks(false), 8, 1, 0, {}, {}},
        EdgeCase{"MaskCutByTheFileKeepsItsLowBytes", twoMaskChunks(true), 2, 1, 0, {}, {0x1234}},
        EdgeCase{"MaskMissingAtTheFileEndIsFlat", twoMaskChunks(true), 4, 1, 0, {}, {0}},
        EdgeCase{"FaceListShorterThanItsHeader",
                 [](ChunkWriter& w) {
                     w.begin(FACE_LIST);
                     oneFace(w);
                     w.chunk(FACE_MATERIAL, {'R', 'e', 'd', 0, 1, 0, 0, 0});
                     w.chunk(SMOOTH_GROUP, {5, 0, 0, 0});
                     w.end();
                     w.begin(FACE_LIST);
                     w.endWithLength(2);
                 },
                 0, 0, 0, {}, {}}),
    [](const ::testing::TestParamInfo<EdgeCase>& row) { return row.param.name; });

// A box whose face groups are right, then broken one way; the safety check must see it and
// the safety pass must mend it.
struct BrokenCase {
    const char* name;
    std::function<void(FaceGroups&)> breakIt;
};

class BrokenFaceGroups : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFaceGroups, FailTheSafetyCheckUntilMadeSafe) {
    Model model;
    model.materials.push_back(Material{});
    model.materialCount = 1;
    Scene layout = boxScene();
    layout.objects[0].groups = {{"", {0, 1, 2}}};
    layout.objects[0].smoothing = true;
    layout.objects[0].masks = sideMasks();
    MeshObject& box = addSceneObject(model, layout);
    ASSERT_TRUE(isModelSafeToDraw(model));
    GetParam().breakIt(*box.faceGroups);
    EXPECT_FALSE(isModelSafeToDraw(model));
    SafetyReport report;
    makeModelSafeToDraw(model, report);
    EXPECT_TRUE(isModelSafeToDraw(model));
    freeModelArrays(model);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFaceGroups,
    ::testing::Values(BrokenCase{"FaceNumberAtFaceCount", [](FaceGroups& g) { g.groups[0].faces[1] = 12; }},
                      BrokenCase{"MasksShorterThanFaces", [](FaceGroups& g) { g.maskCount = 11; }},
                      BrokenCase{"MaterialPastTheMaterials", [](FaceGroups& g) { g.groups[0].materialIndex = 1; }},
                      BrokenCase{"MaterialBelowMinusOne", [](FaceGroups& g) { g.groups[0].materialIndex = -2; }}),
    [](const ::testing::TestParamInfo<BrokenCase>& row) { return row.param.name; });

}  // namespace

namespace {

// 2000 empty material groups in one face list: about 20 KB of file that the groups' records
// make into about 1 MB. Counted against the memory limit, they end the import there; without
// face groups the same limit holds the model easily.
TEST(FaceGroupsMemory, GroupsCountAgainstTheMemoryLimit) {
    const std::vector<uint8_t> bytes = editorFile([](ChunkWriter& w) {
        triangleObject(w, [](ChunkWriter& mesh) {
            mesh.begin(FACE_LIST);
            oneFace(mesh);
            for (int g = 0; g < 2000; ++g) mesh.chunk(FACE_MATERIAL, {'m', 0, 0, 0});
            mesh.end();
        });
    });
    const uint64_t limit = 256 * 1024;
    for (bool keep : {false, true}) {
        auto r = importBytes(bytes, "model.3ds", [&](LoadOptions& options) {
            options.memoryLimit = limit;
            options.keepFaceGroups = keep;
        });
        EXPECT_EQ(r->status, keep ? ImportStatus::MemoryLimit : ImportStatus::Complete) << "keep " << keep;
        ASSERT_EQ(r->model.objects.size(), 1u);
        EXPECT_EQ(r->model.objects[0].faceCount, 1);
    }
}

}  // namespace
