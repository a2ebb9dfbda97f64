// SPDX-License-Identifier: MIT
// What the importer allocates once, per importer: the skip area and the material index.
// Without either, an import reads the same bytes and builds the same model.
#include <gtest/gtest.h>

#include <cstring>

#include "import_support.h"
#include "importer_access.h"

using namespace import3ds;

namespace {

// The 200,000-byte skip area lives on the heap, not in the object (nor on the caller's stack).
static_assert(sizeof(ModelImporter) < 1024, "the skip area is back inside the importer");

// Skipped payloads larger than both areas, a face list of many pieces of the small area,
// material lookups among equal and distinct names, and a file cut short at the end.
std::vector<uint8_t> busyFile(bool cut) {
    Scene scene;
    scene.materials.push_back({"Stone", {90, 90, 90}, "", false});
    scene.materials.push_back({"Wood", {200, 150, 90}, "wood.bmp", true});
    scene.materials.push_back({"Stone", {1, 2, 3}, "later.bmp", false});
    std::vector<float> positions;
    std::vector<uint16_t> faces;
    std::vector<float> texCoords;
    for (uint16_t i = 0; i < 300; ++i) {
        positions.insert(positions.end(), {float(i), float(i % 7), float(i % 13)});
        texCoords.insert(texCoords.end(), {float(i) / 300, 1.0f - float(i) / 300});
        if (i + 2 < 300) faces.insert(faces.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    }
    scene.objects.push_back({"Strip", positions, faces, texCoords, "Wood"});
    scene.objects.push_back({"Rock", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {}, "Stone"});
    scene.keyframer = headerOnlyKeyframer();
    std::vector<uint8_t> bytes = writeScene(scene);
    ChunkWriter tail;
    tail.chunk(0x1234, std::vector<uint8_t>(250000, 0xAB));
    bytes.insert(bytes.end(), tail.data().begin(), tail.data().end());
    // The tail lies outside PRIMARY, which is never read past; grow PRIMARY to take it in.
    const auto length = static_cast<uint32_t>(bytes.size());
    std::memcpy(&bytes[2], &length, 4);
    if (cut) bytes.resize(bytes.size() - 1000);
    return bytes;
}

struct Deprivation {
    const char* name;
    void (*apply)(ModelImporter&);
};

class WithoutResources : public ::testing::TestWithParam<Deprivation> {};

TEST_P(WithoutResources, ImportIsTheSame) {
    for (bool cut : {false, true}) {
        const std::vector<uint8_t> bytes = busyFile(cut);
        auto usual = importBytes(bytes);
        auto deprived = importWith(bytes, "model.3ds", GetParam().apply);
        EXPECT_EQ(usual->status, cut ? ImportStatus::EndedEarly : ImportStatus::Complete);
        EXPECT_EQ(deprived->status, usual->status);
        EXPECT_EQ(deprived->out, usual->out);
        EXPECT_EQ(std::memcmp(&deprived->report, &usual->report, sizeof(SafetyReport)), 0);
        expectSameModel(deprived->model, usual->model);
        ASSERT_EQ(usual->model.objectCount, 2);
        EXPECT_EQ(usual->model.objects[0].faceCount, 298);
        EXPECT_EQ(usual->model.objects[0].materialIndex, 1);
        EXPECT_EQ(usual->model.objects[1].materialIndex, 0);  // the first "Stone"
    }
}

INSTANTIATE_TEST_SUITE_P(
    Importer, WithoutResources,
    ::testing::Values(Deprivation{"SkipArea", &ModelImporterTestAccess::dropSkipArea},
                      Deprivation{"MaterialIndex", &ModelImporterTestAccess::dropMaterialIndex},
                      Deprivation{"Both",
                                  [](ModelImporter& importer) {
                                      ModelImporterTestAccess::dropSkipArea(importer);
                                      ModelImporterTestAccess::dropMaterialIndex(importer);
                                  }}),
    [](const ::testing::TestParamInfo<Deprivation>& row) { return std::string(row.param.name); });

TEST(ImporterResources, SkipAreaIsTheFullSizeWhenItCanBeHad) {
    ModelImporter importer;
    EXPECT_EQ(ModelImporterTestAccess::skipAreaBytes(importer), 4u * SKIP_BUFFER_WORDS);
    ModelImporterTestAccess::dropSkipArea(importer);
    EXPECT_LT(ModelImporterTestAccess::skipAreaBytes(importer), 4u * SKIP_BUFFER_WORDS);
}

}  // namespace
