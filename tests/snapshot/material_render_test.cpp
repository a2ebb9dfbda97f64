// SPDX-License-Identifier: MIT
// What materials say, as users see it: the material fixtures (tools/material_fixtures.h)
// loaded and drawn as `3ds-snapshot model` draws them, on a clear background, and their
// pixels checked: stripes counted for tiling, colours mixed for transparency, holes for
// alpha, a highlight for shininess, sides for two-sidedness, flat sides for the crease.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "material_fixtures/material_fixtures.h"
#include "render/offscreen_context.h"
#include "snapshot_gl/snapshot_render.h"
#include "test_support/test_dir.h"
#include "render/sample_frame.h"
#include "texture3ds/png_rgba_image.h"

using namespace import3ds;

namespace {

const int SIDE = 160;

struct Pixel {
    int r, g, b, a;
};

struct Picture {
    RgbaImage image;
    Pixel at(int x, int y) const {  // y = 0 is the top row
        const uint8_t* p = &image.rgba[4 * (size_t(y) * size_t(image.width) + size_t(x))];
        return {p[0], p[1], p[2], p[3]};
    }
    template <typename Test>
    int count(Test test) const {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

bool dark(const Pixel& p) { return p.a == 255 && p.r < 60 && p.g < 60 && p.b < 60; }
bool light(const Pixel& p) { return p.a == 255 && p.r > 160 && p.g > 160 && p.b > 160; }

// The runs of dark and light along the middle row of the picture: "DL" for a dark then a
// light stripe; other pixels (background, edges) are left out.
std::string stripesOf(const Picture& pic) {
    std::string runs;
    const int y = pic.image.height / 2;
    for (int x = 0; x < pic.image.width; ++x) {
        const Pixel p = pic.at(x, y);
        const char c = dark(p) ? 'D' : light(p) ? 'L' : 0;
        if (c != 0 && (runs.empty() || runs.back() != c)) runs += c;
    }
    return runs;
}

class MaterialPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TestDir();
        std::string error;
        ASSERT_TRUE(writeMaterialFixtures(dir_->path(), error)) << error;
        context_ = new OffscreenContext();
        ASSERT_TRUE(context_->create(SIDE, SIDE, error)) << error;
        initGlState();
    }
    static void TearDownTestSuite() {
        delete context_;
        delete dir_;
    }

    static Picture draw(const std::string& file, float crease = DEFAULT_CREASE_DEGREES) {
        Model model;
        MaterialPicture materials;
        materials.creaseDegrees = crease;
        std::string error;
        Picture pic;
        EXPECT_TRUE(loadSnapshotModel(model, dir_->file(file), error, true, &materials)) << error;
        EXPECT_TRUE(drawModelPicture(model, SIDE, SIDE, FIXTURE_YAW, Background(), &materials));
        pic.image = context_->readRgbaImage();
        releaseSnapshotTextures(model);
        freeModelArrays(model);
        return pic;
    }

    static TestDir* dir_;
    static OffscreenContext* context_;
};

TestDir* MaterialPictures::dir_ = nullptr;
OffscreenContext* MaterialPictures::context_ = nullptr;

struct StripeCase {
    const char* file;
    std::string stripes;
};

class MapPlacement : public MaterialPictures, public ::testing::WithParamInterface<StripeCase> {};

TEST_P(MapPlacement, GivesTheStripesItSays) { EXPECT_EQ(stripesOf(draw(GetParam().file)), GetParam().stripes); }

INSTANTIATE_TEST_SUITE_P(Cases, MapPlacement,
                         ::testing::Values(StripeCase{"stripes-plain.3ds", "DL"},
                                           // Four times the stripes.
                                           StripeCase{"stripes-u4.3ds", "DLDLDLDL"},
                                           // Half a tile along: white first.
                                           StripeCase{"stripes-offset.3ds", "LD"},
                                           // The second tile flipped: the whites meet.
                                           StripeCase{"stripes-mirror.3ds", "DLD"},
                                           // One copy in the first half; the rest is red.
                                           StripeCase{"stripes-decal.3ds", "DL"}),
                         [](const ::testing::TestParamInfo<StripeCase>& row) {
                             std::string name = row.param.file;
                             name = name.substr(8, name.size() - 12);  // between "stripes-" and ".3ds"
                             return name;
                         });

bool reddish(const Pixel& p) { return p.a == 255 && p.r > 120 && p.g < 70 && p.b < 70; }

TEST_F(MaterialPictures, DecalLeavesTheMaterialColourBesideItsOneCopy) {
    const Picture decal = draw("stripes-decal.3ds");
    const Picture tiled = draw("stripes-plain.3ds");
    EXPECT_GT(decal.count(reddish), SIDE * SIDE / 8);
    EXPECT_EQ(tiled.count(reddish), 0);
}

TEST_F(MaterialPictures, MapPercentageBlendsTheTextureWithTheColour) {
    const Picture half = draw("stripes-half.3ds");
    EXPECT_EQ(half.count(dark), 0);
    EXPECT_EQ(half.count(light), 0);
    // The black stripe half over red: a dark red.
    EXPECT_GT(half.count([](const Pixel& p) { return p.a == 255 && p.r > 60 && p.r < 140 && p.g < 40; }),
              SIDE * SIDE / 10);
}

TEST_F(MaterialPictures, HalfTransparentRedOverBlueShowsPurpleAndStaysPartlyClear) {
    // The eye looks through two walls of the glass cube, each letting half through: a
    // quarter of the blue behind, three quarters of the picture covered where only glass is
    // (the colours read back are multiplied by that coverage).
    const Picture glass = draw("glass-cube.3ds");
    EXPECT_GT(glass.count([](const Pixel& p) { return p.a == 255 && p.r > 100 && p.b > 35 && p.g < 20; }), 200);
    EXPECT_GT(glass.count([](const Pixel& p) { return p.a > 180 && p.a < 200 && p.r > 100 && p.b < 20; }), 200);
}

TEST_F(MaterialPictures, AThumbnailStaysPartlyClearWithItsColoursUnmultiplied) {
    // The PNG holds straight alpha: where only the glass covers the clear background, the
    // red is the glass's own red, not red times its coverage.
    const std::string out = dir_->file("glass-thumbnail.png");
    const std::string command =
        std::string("env -u DISPLAY '") + SNAPSHOT_EXE + "' -s 96 '" + dir_->file("glass-cube.3ds") + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Picture pic;
    std::string error;
    ASSERT_TRUE(readRgbaPng(out, pic.image, error)) << error;
    EXPECT_GT(pic.count([](const Pixel& p) { return p.a > 150 && p.a < 230 && p.r > 160 && p.g < 30; }), 100);
    EXPECT_EQ(pic.count([](const Pixel& p) { return p.a > 150 && p.a < 230 && p.r < 120 && p.b < 30; }), 0);
}

bool blue(const Pixel& p) { return p.a == 255 && p.b > 120 && p.r < 40 && p.g < 40; }

struct HoleCase {
    const char* file;
    std::function<bool(const Pixel&)> front;
};

class Holes : public MaterialPictures, public ::testing::WithParamInterface<HoleCase> {};

TEST_P(Holes, ShowWhatIsBehindInTheMiddleOnly) {
    const Picture pic = draw(GetParam().file);
    EXPECT_TRUE(blue(pic.at(SIDE / 2, SIDE / 2)));
    EXPECT_GT(pic.count(GetParam().front), SIDE * SIDE / 10);
    // A cut-out is opaque or clear: no pixel of the front plane is blended with the blue.
    EXPECT_EQ(pic.count([](const Pixel& p) { return p.a == 255 && p.b > 120 && (p.r > 60 || p.g > 60) && p.r < 200; }),
              0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Holes,
                         ::testing::Values(HoleCase{"alpha-cutout.3ds", light},
                                           HoleCase{"opacity-map.3ds",
                                                    [](const Pixel& p) {
                                                        return p.a == 255 && p.g > 120 && p.r < 40 && p.b < 40;
                                                    }}),
                         [](const ::testing::TestParamInfo<HoleCase>& row) {
                             return std::string(row.param.file).substr(0, 5) == "alpha" ? "AlphaTexture" : "OpacityMap";
                         });

TEST_F(MaterialPictures, AShinySphereHasAHighlightThatAMatteOneLacks) {
    auto highlight = [](const Pixel& p) { return p.a == 255 && p.r >= 252 && p.g >= 252 && p.b >= 252; };
    EXPECT_GT(draw("sphere-shiny.3ds").count(highlight), 20);
    EXPECT_EQ(draw("sphere-matte.3ds").count(highlight), 0);
}

TEST_F(MaterialPictures, FromBehindOnlyTheTwoSidedPlaneIsDrawn) {
    const Picture pic = draw("two-sided-back.3ds");
    EXPECT_GT(pic.count([](const Pixel& p) { return p.a == 255 && p.r > 150 && p.b < 60; }), SIDE * SIDE / 20);
    EXPECT_EQ(pic.count([](const Pixel& p) { return p.a > 0 && p.b > 150; }), 0);
}

TEST_F(MaterialPictures, SelfIlluminationLightsTheDarkSide) {
    // Lit from the front only, the plain sphere's rim is dark; glowing, no pixel is.
    const Picture pic = draw("self-illuminated.3ds");
    EXPECT_EQ(pic.count([](const Pixel& p) { return p.a == 255 && p.g < 180; }), 0);
    EXPECT_GT(pic.count([](const Pixel& p) { return p.a == 255; }), SIDE * SIDE / 4);
}

TEST_F(MaterialPictures, ABoxWithoutSmoothingDataIsFacetedBySmoothAtAWideCrease) {
    auto colours = [](const Picture& pic) {
        std::set<uint32_t> seen;
        for (int y = 0; y < pic.image.height; ++y)
            for (int x = 0; x < pic.image.width; ++x) {
                const Pixel p = pic.at(x, y);
                if (p.a == 255) seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b));
            }
        return seen.size();
    };
    // Three sides in view, each one flat colour.
    EXPECT_LE(colours(draw("faceted-box.3ds")), 3u);
    EXPECT_GT(colours(draw("faceted-box.3ds", 180.0f)), 20u);
}

}  // namespace
