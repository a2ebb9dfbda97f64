// SPDX-License-Identifier: MIT
// Material details kept on request: every field in both chunk forms, lying values made
// safe, the walk in step whatever the lengths say, and nothing else of the import changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "import3ds/material_details.h"
#include "import_support.h"
#include "writers3ds/chunk_writer.h"

using namespace import3ds;

namespace {

// Writes small 3DS files in memory and imports them twice, once by default and once with
// keepDetails passed as the options callback. The two results are compared byte for byte, and then
// the MaterialDetails records of the second are checked. For well-formed blocks, one SceneMaterial
// is both what is written and what is expected. DetailCase bodies write odd or lying chunks by
// hand, ahead of a normal material that must still be found. BrokenCase edits go the other way and
// spoil a finished model to exercise the safety check and its repair. Model files found on the
// machine are run through the same comparison.
void keepDetails(LoadOptions& options) { options.keepMaterialDetails = true; }

// These go into files as raw float payloads and into finished records by assignment. A NaN fails
// both a "below 0" and an "above 100" test, so a plain pair of range checks would let it through;
// that is why it is tried apart from infinity.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A material block with a light grey diffuse colour and nothing else set.
SceneMaterial greyMaterial() {
    SceneMaterial m;
    m.rgb[0] = m.rgb[1] = m.rgb[2] = 200;
    return m;
}

// The percentages all differ (40, 75, 50, 20 and 30, with 60 and 25 in the maps), so a value
// stored in the wrong field makes the comparison fail. floatForms picks which chunk form the
// writer uses; the expected values are the same for both.
SceneMaterial fullMaterial(bool floatForms) {
    SceneMaterial s = greyMaterial();
    s.name = "Glass";
    s.floatForms = floatForms;
    // The texture map's file name is given here and not in details.textureMap.name, which stays
    // unset. The tests therefore pass the expected name to expectMap separately.
    s.bitmapFile = "bricks.bmp";
    MaterialDetails& d = s.details;
    // SEEN_DIFFUSE is left out, although greyMaterial sets a diffuse colour. The test that
    // compares the bits adds it to the expected value.
    d.seen = SEEN_AMBIENT | SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH | SEEN_TRANSPARENCY |
             SEEN_SELF_ILLUMINATION | SEEN_SHADING;
    const uint8_t ambient[3] = {10, 20, 30}, specular[3] = {255, 128, 0};
    std::memcpy(d.ambient, ambient, 3);
    std::memcpy(d.specular, specular, 3);
    d.shininess = 40;
    d.shininessStrength = 75;
    d.transparency = 50;
    d.transparencyFalloff = 20;
    d.selfIllumination = 30;
    d.twoSided = true;
    d.wire = true;
    // Differs from the default of 1, so a wire size that was not read cannot pass. Like the
    // quarter and half offsets below, 2.5 is exact in a float.
    d.wireSize = 2.5f;
    d.shading = 2;
    d.textureMap.present = true;
    d.textureMap.percent = 60;
    d.textureMap.tiling = MAP_MIRROR | MAP_DECAL;
    d.textureMap.uScale = 5;
    // A negative scale is legal and must come back with its sign; only non-finite scales are
    // replaced.
    d.textureMap.vScale = -1.25f;
    d.textureMap.uOffset = 0.5f;
    d.textureMap.vOffset = -0.25f;
    d.textureMap.rotation = 90;
    d.opacityMap.present = true;
    std::strcpy(d.opacityMap.name, "holes.bmp");
    d.opacityMap.tiling = MAP_ALPHA_SOURCE;
    d.specularMap.present = true;
    std::strcpy(d.specularMap.name, "shine.bmp");
    d.specularMap.percent = 25;
    return s;
}

// The triangle uses the first block's material name, so an import should link object 0 to material
// 0. With no blocks the name is empty, which avoids reading blocks[0] of an empty list.
std::vector<uint8_t> fileWith(const std::vector<SceneMaterial>& blocks) {
    return editorFile([&](ChunkWriter& w) {
        for (const SceneMaterial& b : blocks) writeMaterialBlock(w, b);
        meshObject(w, "Cube", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, blocks.empty() ? "" : blocks[0].name);
    });
}

// The name is a separate argument because the written texture map keeps its name in
// SceneMaterial::bitmapFile. want.name is not looked at, so the caller must pass the right one.
void expectMap(const MapDetails& got, const MapDetails& want, const char* name) {
    EXPECT_EQ(got.present, want.present);
    EXPECT_STREQ(got.name, name);
    EXPECT_FLOAT_EQ(got.percent, want.percent);
    EXPECT_EQ(got.tiling, want.tiling);
    EXPECT_FLOAT_EQ(got.uScale, want.uScale);
    EXPECT_FLOAT_EQ(got.vScale, want.vScale);
    EXPECT_FLOAT_EQ(got.uOffset, want.uOffset);
    EXPECT_FLOAT_EQ(got.vOffset, want.vOffset);
    EXPECT_FLOAT_EQ(got.rotation, want.rotation);
}

// The parameter becomes fullMaterial's floatForms: false writes the integer forms, true the float
// forms.
class BothForms : public ::testing::TestWithParam<bool> {};

// Two imports of the same bytes are compared first, to show that asking for details changes
// nothing else. The details are then compared with the SceneMaterial that produced the file.
TEST_P(BothForms, EveryFieldIsKeptAndTheDefaultImportIsUnchanged) {
    const SceneMaterial written = fullMaterial(GetParam());
    const std::vector<uint8_t> bytes = fileWith({written});
    auto off = importBytes(bytes);
    auto on = importBytes(bytes, "model.3ds", keepDetails);
    EXPECT_TRUE(on->ok);
    EXPECT_EQ(off->out, on->out);
    // Without the option there is no details list at all, not an empty one, so code that reads it
    // has to allow for null.
    EXPECT_EQ(off->model.materialDetails, nullptr);
    ASSERT_EQ(on->model.materialCount, 1);
    // memcmp covers the whole struct, padding and the bytes after each name's NUL included. Both
    // imports must therefore leave the same bytes even where no field is visible.
    EXPECT_EQ(std::memcmp(&off->model.materials[0], &on->model.materials[0], sizeof(Material)), 0);
    EXPECT_STREQ(on->model.materials[0].bitmapFile, "bricks.bmp");  // not the opacity or specular map's
    ASSERT_EQ(on->model.objectCount, 1);
    EXPECT_EQ(on->model.objects[0].materialIndex, 0);

    const MaterialDetails* d = materialDetailsOf(on->model, 0);
    ASSERT_NE(d, nullptr);
    const MaterialDetails& want = written.details;
    // The diffuse bit comes from the grey colour that the block also holds; see the seen mask in
    // fullMaterial.
    EXPECT_EQ(d->seen, want.seen | SEEN_DIFFUSE);
    EXPECT_EQ(std::vector<uint8_t>(d->ambient, d->ambient + 3), std::vector<uint8_t>(want.ambient, want.ambient + 3));
    EXPECT_EQ(std::vector<uint8_t>(d->diffuse, d->diffuse + 3), std::vector<uint8_t>(written.rgb, written.rgb + 3));
    EXPECT_EQ(std::vector<uint8_t>(d->specular, d->specular + 3),
              std::vector<uint8_t>(want.specular, want.specular + 3));
    EXPECT_FLOAT_EQ(d->shininess, 40);
    EXPECT_FLOAT_EQ(d->shininessStrength, 75);
    EXPECT_FLOAT_EQ(d->transparency, 50);
    EXPECT_FLOAT_EQ(d->transparencyFalloff, 20);
    EXPECT_FLOAT_EQ(d->selfIllumination, 30);
    EXPECT_TRUE(d->twoSided);
    EXPECT_TRUE(d->wire);
    EXPECT_FLOAT_EQ(d->wireSize, 2.5f);
    EXPECT_EQ(d->shading, 2);
    expectMap(d->textureMap, want.textureMap, "bricks.bmp");
    expectMap(d->opacityMap, want.opacityMap, "holes.bmp");
    expectMap(d->specularMap, want.specularMap, "shine.bmp");
}

// The generator turns the parameter into the readable suffixes Integer and Float; without it the
// cases would be numbered.
INSTANTIATE_TEST_SUITE_P(Forms, BothForms, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Float" : "Integer"; });

TEST(MaterialDetails, ABlockThatSaysNothingKeepsTheDefaults) {
    // greyMaterial sets no seen bits, so a diffuse colour is the one property the record reports.
    // The other values checked are defaults: scale 1, 100 percent, shading 3.
    SceneMaterial plain = greyMaterial();
    plain.name = "Plain";
    auto r = importBytes(fileWith({plain}), "model.3ds", keepDetails);
    const MaterialDetails* d = materialDetailsOf(r->model, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->seen, SEEN_DIFFUSE);
    EXPECT_FALSE(d->twoSided);
    EXPECT_FALSE(d->textureMap.present);
    EXPECT_FLOAT_EQ(d->textureMap.uScale, 1);
    EXPECT_FLOAT_EQ(d->textureMap.percent, 100);
    EXPECT_EQ(d->shading, 3);
}

TEST(MaterialDetails, RecordsLineUpWithMaterialsAlreadyInTheModel) {
    // importFile appends: a second import with details gives the first import's materials
    // default records, so that record i stays material i's.
    SceneMaterial shiny = fullMaterial(false);
    Model model;
    // The model starts with one material and no details list, the state an earlier import without
    // the option would leave. materialCount has to be raised by hand along with the vector.
    model.materials.push_back(Material{});
    model.materialCount = 1;
    
    const std::vector<uint8_t> bytes = fileWith({shiny});
    const std::string path = ::testing::TempDir() + "lineup.3ds";
    // The writer serves here just to put finished bytes on disk, because importFile takes a path.
    ChunkWriter w;
    w.bytes(bytes.data(), bytes.size());
    ASSERT_TRUE(w.writeFile(path));
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.setKeepMaterialDetails(true);
    EXPECT_TRUE(importer.importFile(model, path.c_str()));
    EXPECT_TRUE(isModelSafeToDraw(model));
    ASSERT_EQ(model.materialCount, 2);
    ASSERT_NE(materialDetailsOf(model, 1), nullptr);
    // Material 0 was there before the import, so its filler record has no seen bits. Material 1 is
    // the imported one, and its twoSided flag proves that the records were not shifted by one.
    EXPECT_EQ(materialDetailsOf(model, 0)->seen, 0u);
    EXPECT_TRUE(materialDetailsOf(model, 1)->twoSided);
    // Index 2 is one past the last material; the lookup answers null for it.
    EXPECT_EQ(materialDetailsOf(model, 2), nullptr);
    // The model was filled by a direct importFile call, so the test releases its arrays itself.
    // Record pointers taken earlier are dead afterwards, and the list pointer must be null again.
    freeModelArrays(model);
    EXPECT_EQ(model.materialDetails, nullptr);
    std::remove(path.c_str());
}

TEST(MaterialDetails, ManyMaterialsGrowTheList) {
    // Material i gets shininess i. The values 0 to 39 lie within 0 to 100, so none is clamped, and
    // a record lost or moved while the list grows shows up as a wrong number.
    std::vector<SceneMaterial> blocks(40, greyMaterial());
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].name = "M" + std::to_string(i);
        blocks[i].details.seen = SEEN_SHININESS;
        blocks[i].details.shininess = static_cast<float>(i);
    }
    auto r = importBytes(fileWith(blocks), "model.3ds", keepDetails);
    ASSERT_EQ(r->model.materialCount, 40);
    for (int32_t i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(materialDetailsOf(r->model, i)->shininess, float(i));
}

// One block body written by hand; the material named "After" that follows it must be read
// whole, which shows the walk stayed in step.
struct DetailCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Writes the contents of the block; the test itself opens and closes the MATERIAL_BLOCK around
    // it. Each chunk begun here must also be ended here.
    std::function<void(ChunkWriter&)> body;
    // Gets the details and the plain Material of that same block, so a case can show where the two
    // are meant to differ.
    std::function<void(const MaterialDetails&, const Material&)> check;
};

class MaterialDetailChunks : public ::testing::TestWithParam<DetailCase> {};

// The hand-written block is material 0, "After" is material 1 and "Tail" is the one object. If a
// bad length made the reader skip too far or too little, the later names or the counts would be
// wrong.
TEST_P(MaterialDetailChunks, AreReadSafelyAndInStep) {
    const std::vector<uint8_t> bytes = editorFile([&](ChunkWriter& w) {
        w.begin(MATERIAL_BLOCK);
        GetParam().body(w);
        w.end();
        materialBlock(w, "After", "after.bmp");
        meshObject(w, "Tail", {0, 0, 0}, {});
    });
    auto off = importBytes(bytes);
    auto on = importBytes(bytes, "model.3ds", keepDetails);  // checks isModelSafeToDraw
    EXPECT_EQ(off->out, on->out);
    ASSERT_EQ(on->model.materialCount, off->model.materialCount);
    // Both materials are compared, so the details pass may not disturb the plain fields even when
    // the block is malformed.
    for (size_t i = 0; i < on->model.materials.size(); ++i)
        EXPECT_EQ(std::memcmp(&off->model.materials[i], &on->model.materials[i], sizeof(Material)), 0) << i;
    ASSERT_EQ(on->model.materialCount, 2);
    EXPECT_STREQ(on->model.materials[1].name, "After");
    EXPECT_STREQ(on->model.materials[1].bitmapFile, "after.bmp");
    EXPECT_EQ(on->model.objectCount, 1);
    ASSERT_NE(materialDetailsOf(on->model, 1), nullptr);
    // Checks the details side of the following block as well, since the plain bitmap name alone
    // would not show that the kept record was filled from the right place.
    EXPECT_STREQ(materialDetailsOf(on->model, 1)->textureMap.name, "after.bmp");
    GetParam().check(*materialDetailsOf(on->model, 0), on->model.materials[0]);
}

// The value is written as given, with no range check, so that numbers such as 250, -5 or NaN
// really reach the importer.
void percentChunk(ChunkWriter& w, uint16_t id, float value) {
    w.begin(id);
    w.begin(PERCENT_FLOAT);
    w.f32(value);
    w.end();
    w.end();
}

// Map fields hold their float directly in the chunk, whereas a percentage sits in a sub-chunk of
// its own.
void mapWith(ChunkWriter& w, uint16_t id, uint16_t field, float value) {
    w.begin(id);
    w.begin(field);
    w.f32(value);
    w.end();
    w.end();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialDetailChunks,
    ::testing::Values(
        DetailCase{"FloatDiffuseKeepsItsValueAndTheDefaultBytes",
                   [](ChunkWriter& w) {
                       w.begin(DIFFUSE_COLOR);
                       w.begin(COLOR_FLOAT);
                       for (float c : {1.0f, 0.5f, 0.0f}) w.f32(c);
                       w.end();
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material& m) {
                       EXPECT_EQ(d.diffuse[0], 255);
                       // 0.5 of 255 is 127.5, which is rounded up to 128; cutting the fraction off
                       // would give 127.
                       EXPECT_EQ(d.diffuse[1], 128);
                       EXPECT_EQ(d.diffuse[2], 0);
                       EXPECT_EQ(m.color[0], 0x00);  // the low byte of 1.0f, as the default import reads it
                   }},
        DetailCase{"GammaColourAfterALinearOneWins",
                   [](ChunkWriter& w) {
                       w.begin(SPECULAR_COLOR);
                       // The linear colour comes first and is replaced by the first COLOR_24,
                       // giving 4, 5, 6. The second COLOR_24 must not replace it in turn.
                       w.chunk(LINEAR_COLOR_24, {1, 2, 3});
                       w.chunk(COLOR_24, {4, 5, 6});
                       w.chunk(COLOR_24, {7, 8, 9});
                       w.end();
                       w.begin(AMBIENT_COLOR);
                       // With no gamma colour beside it, the linear one is used, so ambient[1] is
                       // 12 and the seen bit is set.
                       w.chunk(LINEAR_COLOR_24, {11, 12, 13});
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material&) {
                       EXPECT_EQ(d.specular[0], 4);
                       EXPECT_EQ(d.specular[2], 6);
                       EXPECT_EQ(d.ambient[1], 12);
                       EXPECT_EQ(d.seen & (SEEN_SPECULAR | SEEN_AMBIENT), SEEN_SPECULAR | SEEN_AMBIENT);
                   }},
        DetailCase{"FloatColourOutOfRangeIsClamped",
                   [](ChunkWriter& w) {
                       w.begin(SPECULAR_COLOR);
                       w.begin(COLOR_FLOAT);
                       // Expected bytes are 0, 255 and 0: NaN counts as zero, 7.0 is held to 1.0
                       // and -3.0 is raised to 0. Converting such floats to a byte without
                       // clamping is undefined behaviour in C++.
                       for (float c : {kNaN, 7.0f, -3.0f}) w.f32(c);
                       w.end();
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material&) {
                       EXPECT_EQ(d.specular[0], 0);
                       EXPECT_EQ(d.specular[1], 255);
                       EXPECT_EQ(d.specular[2], 0);
                   }},
        DetailCase{"PercentagesOutOfRangeAreClamped",
                   [](ChunkWriter& w) {
                       percentChunk(w, SHININESS, 250);
                       percentChunk(w, TRANSPARENCY, -5);
                       // NaN becomes 0, while the infinity on the next line is held to 100 like
                       // any other value that is too large.
                       percentChunk(w, SELF_ILLUMINATION, kNaN);
                       percentChunk(w, SHININESS_STRENGTH, kInf);
                       w.begin(TRANSPARENCY_FALLOFF);
                       w.begin(PERCENT_INT);
                       // Shows that the integer form is read as signed. Taken as unsigned, the
                       // value would be 32768 and clamp to 100, but the check wants 0.
                       w.u16(0x8000);  // -32768
                       w.end();
                       w.end();
                       w.begin(TEXTURE_MAP);
                       w.chunk(PERCENT_INT, {0xE8, 0x03});  // 1000
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material&) {
                       EXPECT_FLOAT_EQ(d.shininess, 100);
                       EXPECT_FLOAT_EQ(d.transparency, 0);
                       EXPECT_FLOAT_EQ(d.selfIllumination, 0);
                       EXPECT_FLOAT_EQ(d.shininessStrength, 100);
                       EXPECT_FLOAT_EQ(d.transparencyFalloff, 0);
                       EXPECT_FLOAT_EQ(d.textureMap.percent, 100);
                   }},
        DetailCase{"NonFiniteScalesOffsetsAnglesAreNeutralNegativeScalesStay",
                   [](ChunkWriter& w) {
                       w.begin(TEXTURE_MAP);
                       // A neutral value leaves the map as it is: 1 for a scale, 0 for an offset
                       // or a rotation. Using 0 for a broken scale would squash the whole map to
                       // one point.
                       for (uint16_t id : {MAP_U_SCALE, MAP_U_OFFSET, MAP_ROTATION}) {
                           w.begin(id);
                           w.f32(kNaN);
                           w.end();
                       }
                       w.begin(MAP_V_SCALE);
                       w.f32(-2.0f);
                       w.end();
                       w.begin(MAP_V_OFFSET);
                       w.f32(-kInf);
                       w.end();
                       w.end();
                       mapWith(w, OPACITY_MAP, MAP_U_SCALE, kInf);
                       w.begin(WIRE_SIZE);
                       // A negative wire size is not clamped to 0 but falls back to the default of
                       // 1.
                       w.f32(-3.0f);
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material&) {
                       EXPECT_FLOAT_EQ(d.textureMap.uScale, 1);
                       EXPECT_FLOAT_EQ(d.textureMap.vScale, -2);
                       EXPECT_FLOAT_EQ(d.textureMap.uOffset, 0);
                       EXPECT_FLOAT_EQ(d.textureMap.vOffset, 0);
                       EXPECT_FLOAT_EQ(d.textureMap.rotation, 0);
                       EXPECT_FLOAT_EQ(d.opacityMap.uScale, 1);
                       EXPECT_FLOAT_EQ(d.wireSize, 1);
                   }},
        DetailCase{"ShortPayloadsKeepTheDefaults",
                   [](ChunkWriter& w) {
                       // Two bytes cannot fill a four-byte float, so the default of 1 stays and no
                       // half-read value is kept.
                       w.chunk(WIRE_SIZE, {1, 2});
                       w.chunk(SHADING, {1});
                       w.begin(SHININESS);
                       // This percentage is too short to count, and it must not stop the search:
                       // the whole PERCENT_INT after it supplies the 40.
                       w.chunk(PERCENT_FLOAT, {1, 2});
                       w.chunk(PERCENT_INT, {40, 0});  // the first whole one counts
                       w.end();
                       w.begin(SPECULAR_COLOR);
                       // A float colour needs twelve bytes and this has four. The colour is not
                       // taken, and the seen bit stays clear so that a caller can tell it was not
                       // given.
                       w.chunk(COLOR_FLOAT, {1, 2, 3, 4});
                       w.end();
                       w.begin(TEXTURE_MAP);
                       w.chunk(MAP_U_SCALE, {0, 0});
                       w.chunk(MAP_TILING, {2});
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material&) {
                       EXPECT_FLOAT_EQ(d.wireSize, 1);
                       EXPECT_EQ(d.shading, 3);
                       EXPECT_FLOAT_EQ(d.shininess, 40);
                       EXPECT_EQ(d.seen & SEEN_SPECULAR, 0u);
                       EXPECT_FLOAT_EQ(d.textureMap.uScale, 1);
                       EXPECT_EQ(d.textureMap.tiling, 0);
                   }},
        DetailCase{"SubChunkLongerThanItsParentStopsAtTheParentsEnd",
                   [](ChunkWriter& w) {
                       w.begin(OPACITY_MAP);
                       w.begin(MAP_FILE_NAME);
                       w.cstr("cut.bmp");
                       // The name claims 5000 bytes, but its parent is closed with the true
                       // length. Reading must stop at the parent's end, or the transparency and
                       // specular chunks below would be swallowed.
                       w.endWithLength(5000);
                       w.end();
                       w.begin(TRANSPARENCY);
                       w.begin(PERCENT_INT);
                       w.u16(30);
                       w.endWithLength(400);
                       w.end();
                       w.begin(SPECULAR_COLOR);
                       w.begin(COLOR_24);
                       w.bytes("\x01\x02\x03", 3);
                       w.endWithLength(90);
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material& m) {
                       EXPECT_STREQ(d.opacityMap.name, "cut.bmp");
                       // The plain material has a single bitmap name, for the texture map; an
                       // opacity map's file name must not land in it.
                       EXPECT_STREQ(m.bitmapFile, "");
                       EXPECT_FLOAT_EQ(d.transparency, 30);
                       EXPECT_EQ(d.specular[2], 3);
                   }},
        DetailCase{"LengthsBelowTheHeaderAndEmptyContainers",
                   [](ChunkWriter& w) {
                       w.begin(SPECULAR_MAP);
                       w.begin(MAP_U_SCALE);
                       // A length of 0 is less than the six-byte chunk header (two of identifier,
                       // four of length). Moving on by that length would stay on the same chunk
                       // for ever, so the walk has to step past the header; the V scale of 3 after
                       // it proves that it did.
                       w.endWithLength(0);
                       w.begin(MAP_V_SCALE);
                       w.f32(3);
                       w.end();
                       w.end();
                       // An empty container names a property but gives no value, so its seen bit
                       // stays clear.
                       w.chunk(TRANSPARENCY);
                       // Five bytes cannot hold even the header of a sub-chunk, so there is no
                       // colour to read.
                       w.chunk(AMBIENT_COLOR, {1, 2, 3, 4, 5});
                   },
                   [](const MaterialDetails& d, const Material&) {
                       // The map counts as present because its chunk exists, even though it names
                       // no file.
                       EXPECT_TRUE(d.specularMap.present);
                       EXPECT_FLOAT_EQ(d.specularMap.vScale, 3);
                       EXPECT_EQ(d.seen & (SEEN_TRANSPARENCY | SEEN_AMBIENT), 0u);
                   }},
        DetailCase{"MapFileNameInTheBlockIsTheTextureMaps",
                   [](ChunkWriter& w) {
                       // The name stands directly in the block, with no TEXTURE_MAP around it. The
                       // plain material and the details must agree on it, and the map is marked
                       // present.
                       w.begin(MAP_FILE_NAME);
                       w.cstr("direct.bmp");
                       w.end();
                   },
                   [](const MaterialDetails& d, const Material& m) {
                       EXPECT_STREQ(m.bitmapFile, "direct.bmp");
                       EXPECT_STREQ(d.textureMap.name, "direct.bmp");
                       EXPECT_TRUE(d.textureMap.present);
                   }}),
    [](const ::testing::TestParamInfo<DetailCase>& row) { return row.param.name; });

// Details that are right, then broken one way: the safety check must see it and the pass
// must mend it.
struct BrokenCase {
    const char* name;
    // Changes one thing in an imported model that has passed the check, so a failure afterwards
    // can be put down to that change.
    std::function<void(Model&)> breakIt;
};

class BrokenDetails : public ::testing::TestWithParam<BrokenCase> {};

// The order matters: the first check shows that the model was good, the second that the damage is
// noticed, and the last that makeModelSafeToDraw leaves nothing the check objects to.
TEST_P(BrokenDetails, FailTheSafetyCheckUntilMadeSafe) {
    auto r = importBytes(fileWith({fullMaterial(false)}), "model.3ds", keepDetails);
    Model& model = r->model;
    ASSERT_TRUE(isModelSafeToDraw(model));
    GetParam().breakIt(model);
    EXPECT_FALSE(isModelSafeToDraw(model));
    SafetyReport report;
    makeModelSafeToDraw(model, report);
    EXPECT_TRUE(isModelSafeToDraw(model));
}

// Usable only on a model imported with details and holding at least one material, since neither
// the list pointer nor the index is checked.
MaterialDetails& first(Model& m) { return m.materialDetails->records[0]; }

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDetails,
    ::testing::Values(BrokenCase{"PercentAbove100", [](Model& m) { first(m).transparency = 101; }},
                      BrokenCase{"NaNPercent", [](Model& m) { first(m).specularMap.percent = kNaN; }},
                      BrokenCase{"InfiniteScale", [](Model& m) { first(m).opacityMap.vScale = kInf; }},
                      BrokenCase{"NaNAngle", [](Model& m) { first(m).textureMap.rotation = kNaN; }},
                      BrokenCase{"NegativeWireSize", [](Model& m) { first(m).wireSize = -1; }},
                      BrokenCase{"UnterminatedName",
                                 [](Model& m) { std::memset(first(m).opacityMap.name, 'x', NAME_SIZE); }},
                      BrokenCase{"ListShorterThanTheMaterials",
                                 [](Model& m) {
                                     // Adds a material without a details record, making two
                                     // materials and one record. materialCount is raised too, so
                                     // the vector and its count still agree and the details list
                                     // is the part that is wrong.
                                     m.materials.push_back(Material{});
                                     m.materialCount = 2;
                                 }}),
    [](const ::testing::TestParamInfo<BrokenCase>& row) { return row.param.name; });

TEST(MaterialDetails, MemoryLimitStopsTheImportAsForAnyRecord) {
    // 40 materials with about 1 KiB of details each pass an 80 KiB limit; without details
    // they fit. The model holds what was read before, safe to draw.
    std::vector<SceneMaterial> blocks(40, greyMaterial());
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i].name = "M" + std::to_string(i);
    const std::vector<uint8_t> bytes = fileWith(blocks);
    // Builds an options callback for importBytes. keep is captured by value because the inner
    // lambda is used after this call has returned.
    auto limited = [](bool keep) {
        return [keep](LoadOptions& options) {
            options.memoryLimit = 80 * 1024;
            options.keepMaterialDetails = keep;
        };
    };
    auto off = importBytes(bytes, "model.3ds", limited(false));
    auto on = importBytes(bytes, "model.3ds", limited(true));
    EXPECT_EQ(off->status, ImportStatus::Complete);
    EXPECT_EQ(on->status, ImportStatus::MemoryLimit);
    // Stopping early must show in the model as well as in the status: fewer than the 40 materials
    // have been added.
    EXPECT_LT(on->model.materialCount, 40);
}

}  // namespace

namespace {

// Real files (Debian's gl-117-data and glmark2-data, when installed): with details kept,
// every model imports exactly as by default, and one house's maps say what its file says.
std::vector<std::string> realFiles() {
    std::vector<std::string> files;
    for (const char* dir : {"/usr/share/games/gl-117/models", "/usr/share/glmark2/models"}) {
        std::error_code ec;
        // With an error_code, a directory that does not exist gives an empty range instead of an
        // exception, so a machine without these packages gets an empty list.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.path().extension() == ".3ds") files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes each run visit the files in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> wholeFile(const std::string& path) {
    // Binary mode keeps line-end bytes from being translated on platforms that do so. A file that
    // cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(MaterialDetailsOfRealFiles, ImportAsByDefaultAndKeepTheHousesPlacement) {
    const std::vector<std::string> files = realFiles();
    if (files.empty()) GTEST_SKIP() << "gl-117-data is not installed";
    for (const std::string& path : files) {
        const std::vector<uint8_t> bytes = wholeFile(path);
        auto off = importBytes(bytes);
        auto on = importBytes(bytes, "model.3ds", keepDetails);
        EXPECT_EQ(off->out, on->out) << path;
        ASSERT_EQ(off->model.materialCount, on->model.materialCount) << path;
        for (size_t i = 0; i < off->model.materials.size(); ++i)
            EXPECT_EQ(std::memcmp(&off->model.materials[i], &on->model.materials[i], sizeof(Material)), 0) << path;
        EXPECT_EQ(off->model.objectCount, on->model.objectCount) << path;
        // Every file gets the comparison above; the exact values below belong to this one model,
        // so the others stop here.
        if (path.find("house1.3ds") == std::string::npos) continue;
        const MaterialDetails* roof = materialDetailsOf(on->model, 1);
        ASSERT_NE(roof, nullptr);
        EXPECT_STREQ(roof->textureMap.name, "ROOF.TGA");
        // 3.2 has no exact float form, so the comparison allows a few units in the last place.
        EXPECT_FLOAT_EQ(roof->textureMap.uScale, 3.2f);
        EXPECT_FLOAT_EQ(roof->textureMap.vScale, 3.2f);
        const MaterialDetails* walls = materialDetailsOf(on->model, 0);
        ASSERT_NE(walls, nullptr);
        EXPECT_FLOAT_EQ(walls->textureMap.uScale, 2.0f);
        EXPECT_FLOAT_EQ(walls->textureMap.uOffset, 0.25f);
        EXPECT_EQ(walls->specular[0], 229);
        EXPECT_FLOAT_EQ(walls->shininess, 10.0f);
    }
}

}  // namespace
