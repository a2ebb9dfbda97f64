// SPDX-License-Identifier: MIT
// The look of model pictures: neutral light keeps a material's hue (grey stays grey, purple
// stays purple), the background is transparent unless chosen, far stray vertices do not
// blank the picture, and a package's textures are found where it keeps them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"
#include "render/sample_frame.h"
#include "render/offscreen_context.h"
#include "texture_writers/sgi_writer.h"
#include "snapshot_gl/snapshot_render.h"
#include "test_support/test_dir.h"

using namespace import3ds;

namespace {

const int SIDE = 64;

// A cube of side 2 about the origin: twelve faces, so every picture shows three sides lit
// differently.
SceneObject cube(const std::string& material) {
    SceneObject o;
    o.name = "cube";
    for (int i = 0; i < 8; ++i) {
        o.positions.insert(o.positions.end(), {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    }
    o.faces = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    o.materialName = material;
    return o;
}

SceneMaterial colour(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& bitmap = "") {
    SceneMaterial m;
    m.name = name;
    m.rgb[0] = r;
    m.rgb[1] = g;
    m.rgb[2] = b;
    m.bitmapFile = bitmap;
    return m;
}

// Draws the file as `model` does and returns the RGBA picture, top row first.
RgbaImage draw(const std::string& path, const Background& background = Background()) {
    OffscreenContext context;
    std::string error;
    EXPECT_TRUE(context.create(SIDE, SIDE, error)) << error;
    initGlState();
    Model model;
    EXPECT_TRUE(loadSnapshotModel(model, path, error)) << error;
    EXPECT_TRUE(drawModelPicture(model, SIDE, SIDE, 0.0, background));
    RgbaImage image = context.readRgbaImage();
    releaseSnapshotTextures(model);
    freeModelArrays(model);
    return image;
}

const uint8_t* pixel(const RgbaImage& image, int x, int y) {
    return &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
}

struct HueCase {
    const char* name;
    uint8_t rgb[3];
};

void PrintTo(const HueCase& c, std::ostream* os) { *os << c.name; }

class NeutralLight : public testing::TestWithParam<HueCase> {};

// Every drawn pixel keeps the material's channel ratios to within a few levels: the
// viewer's warm lights would turn grey gold and purple red.
TEST_P(NeutralLight, KeepsTheMaterialsHue) {
    const HueCase& c = GetParam();
    TestDir dir;
    Scene scene;
    scene.materials.push_back(colour("paint", c.rgb[0], c.rgb[1], c.rgb[2]));
    scene.objects.push_back(cube("paint"));
    ASSERT_TRUE(dir.write("cube.3ds", writeScene(scene)));
    const RgbaImage image = draw(dir.file("cube.3ds"));
    const int top = std::max({c.rgb[0], c.rgb[1], c.rgb[2]});
    int drawn = 0;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const uint8_t* p = pixel(image, x, y);
            if (p[3] == 0) {
                continue;
            }
            ++drawn;
            const int brightest = std::max({p[0], p[1], p[2]});
            // No face is darker than the ambient share (0.2) of its colour.
            ASSERT_GE(brightest, 0.15 * top) << "near black at " << x << "," << y;
            for (int k = 0; k < 3; ++k) {
                // The channel's share of the brightest, against the material's; the faint
                // white highlight may add up to 0.12 of full scale.
                const double want = double(c.rgb[k]) / top * brightest;
                ASSERT_NEAR(p[k], want, 4 + 0.12 * 255 * (1.0 - double(c.rgb[k]) / top))
                    << "channel " << k << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(drawn, SIDE * SIDE / 5);
}

INSTANTIATE_TEST_SUITE_P(Materials, NeutralLight,
                         testing::Values(HueCase{"grey", {128, 128, 128}}, HueCase{"purple", {192, 0, 220}},
                                         HueCase{"dark_red", {90, 10, 10}}),
                         [](const testing::TestParamInfo<HueCase>& p) { return std::string(p.param.name); });

TEST(PictureBackground, TransparentCornersUnlessAColourIsChosen) {
    TestDir dir;
    Scene scene;
    scene.materials.push_back(colour("black", 0, 0, 0));  // black on black would vanish
    scene.objects.push_back(cube("black"));
    ASSERT_TRUE(dir.write("cube.3ds", writeScene(scene)));
    const RgbaImage clear = draw(dir.file("cube.3ds"));
    for (const auto& corner : {std::pair<int, int>{0, 0}, {SIDE - 1, 0}, {0, SIDE - 1}, {SIDE - 1, SIDE - 1}}) {
        EXPECT_EQ(pixel(clear, corner.first, corner.second)[3], 0);
    }
    EXPECT_EQ(pixel(clear, SIDE / 2, SIDE / 2)[3], 255);

    Background white;
    ASSERT_TRUE(parseBackground("#FFFFFF", white));
    const RgbaImage opaque = draw(dir.file("cube.3ds"), white);
    const uint8_t* corner = pixel(opaque, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(corner, corner + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    const uint8_t* centre = pixel(opaque, SIDE / 2, SIDE / 2);
    EXPECT_LT(centre[0], 120) << "the black cube shows against white";
}

TEST(PictureBackground, ParsesNamesAndHex) {
    Background b;
    ASSERT_TRUE(parseBackground("Grey", b));
    EXPECT_FALSE(b.transparent);
    EXPECT_FLOAT_EQ(b.rgb[0], 128.0f / 255.0f);
    ASSERT_TRUE(parseBackground("#ff8000", b));
    EXPECT_FLOAT_EQ(b.rgb[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(b.rgb[2], 0.0f);
    ASSERT_TRUE(parseBackground("transparent", b));
    EXPECT_TRUE(b.transparent);
    for (const char* bad : {"", "#fff", "#ff80001", "#gg0000", "purpleish", "ff8000"}) {
        EXPECT_FALSE(parseBackground(bad, b)) << bad;
    }
}

// A real file keeps unused vertices at 2e35; framing every vertex left an empty picture.
TEST(PictureFraming, AStrayVertexFarAwayLeavesTheModelInView) {
    TestDir dir;
    Scene scene;
    scene.materials.push_back(colour("paint", 200, 200, 200));
    SceneObject o = cube("paint");
    o.positions.insert(o.positions.end(), {2e35f, -2e35f, 2e35f});
    scene.objects.push_back(o);
    ASSERT_TRUE(dir.write("stray.3ds", writeScene(scene)));
    const RgbaImage image = draw(dir.file("stray.3ds"));
    int drawn = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        drawn += image.rgba[i] != 0;
    }
    EXPECT_GT(drawn, SIDE * SIDE / 5);
}

// A package: the model in models/, its textures in ../textures/ under another letter case
// and another extension (SGI images named .RGB, one converted to .sgi, one kept beside).
TEST(PackageTextures, FoundInTheTextureFoldersAndDrawn) {
    TestDir dir;
    std::filesystem::create_directories(dir.file("models"));
    std::filesystem::create_directories(dir.file("Textures"));
    SgiPicture red;
    red.width = red.height = 4;
    red.channels = 3;
    red.rle = true;
    for (int i = 0; i < 16; ++i) {
        red.values.insert(red.values.end(), {250, 0, 0});
    }
    ASSERT_TRUE(dir.write("Textures/hull_a.sgi", writeSgi(red)));
    Scene scene;
    scene.materials.push_back(colour("hull", 0, 0, 255, "HULL_A.RGB"));
    SceneObject o = cube("hull");
    o.texCoords.assign(16, 0.5f);
    scene.objects.push_back(o);
    ASSERT_TRUE(dir.write("models/ship.3ds", writeScene(scene)));
    testing::internal::CaptureStderr();
    const RgbaImage image = draw(dir.file("models/ship.3ds"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const uint8_t* centre = pixel(image, SIDE / 2, SIDE / 2);
    EXPECT_GT(centre[0], centre[2] + 60) << "expected the red texture, not the blue material";
}

}  // namespace
