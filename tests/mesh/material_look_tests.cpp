// SPDX-License-Identifier: MIT
// The GL-free side of drawing materials: map placement, texture baking, the looks a
// material gets with and without details, and the back-to-front order.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "mesh3ds/batch_order.h"
#include "mesh3ds/material_look.h"

using namespace import3ds;

namespace {

struct PlacementCase {
    const char* name;
    float uScale, vScale, uOffset, vOffset, rotation;
    float u, v;          // a stored coordinate
    float wantU, wantV;  // where it is drawn from
};

class MapPlacementMatrix : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MapPlacementMatrix, PlacesTheCoordinate) {
    const PlacementCase& c = GetParam();
    MapDetails map;
    map.uScale = c.uScale;
    map.vScale = c.vScale;
    map.uOffset = c.uOffset;
    map.vOffset = c.vOffset;
    map.rotation = c.rotation;
    float m[16];
    const bool moved = mapTextureMatrix(map, m);
    float u = 0, v = 0;
    applyTextureMatrix(m, c.u, c.v, u, v);
    EXPECT_NEAR(u, c.wantU, 1e-5);
    EXPECT_NEAR(v, c.wantV, 1e-5);
    EXPECT_EQ(moved, std::string(c.name) != "Identity");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapPlacementMatrix,
    ::testing::Values(PlacementCase{"Identity", 1, 1, 0, 0, 0, 0.3f, 0.7f, 0.3f, 0.7f},
                      PlacementCase{"ScaleFour", 4, 1, 0, 0, 0, 0.3f, 0.7f, 1.2f, 0.7f},
                      PlacementCase{"NegativeScaleMirrors", -1, 1, 0, 0, 0, 0.25f, 0.5f, -0.25f, 0.5f},
                      PlacementCase{"HalfTileOffset", 1, 2, 0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, 0.75f},
                      // A quarter turn about the map's centre takes its right edge to its top.
                      PlacementCase{"QuarterTurnAboutTheCentre", 1, 1, 0, 0, 90, 1.0f, 0.5f, 0.5f, 1.0f}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

struct OwnedModel {
    Model model;
    explicit OwnedModel(bool withDetails) {
        Material m{};
        m.color[0] = 255;
        model.materials.push_back(m);
        model.materials.push_back(m);
        model.materialCount = 2;
        if (withDetails) {
            model.materialDetails = new MaterialDetailList();
            model.materialDetails->records = new MaterialDetails[2];
            model.materialDetails->count = model.materialDetails->capacity = 2;
        }
    }
    MaterialDetails& details(int i) { return model.materialDetails->records[i]; }
    ~OwnedModel() { freeModelArrays(model); }
};

TEST(MaterialLook, WithoutDetailsEveryMaterialKeepsTodaysLook) {
    OwnedModel owned(false);
    const MaterialLook look = materialLook(owned.model, 0, true);
    EXPECT_FLOAT_EQ(look.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(look.diffuse[3], 1.0f);
    EXPECT_FLOAT_EQ(look.specular[0], DEFAULT_SPECULAR);
    EXPECT_FLOAT_EQ(look.shininess, DEFAULT_SHININESS);
    EXPECT_TRUE(look.twoSided);
    EXPECT_FALSE(look.transformsTexture);
    EXPECT_FALSE(fileSaysSides(owned.model));
}

TEST(MaterialLook, DetailsGiveHighlightOpacityGlowAndSides) {
    OwnedModel owned(true);
    MaterialDetails& d = owned.details(0);
    d.seen = SEEN_SPECULAR | SEEN_SHININESS | SEEN_SHININESS_STRENGTH;
    d.specular[1] = 255;
    d.shininess = 50;
    d.shininessStrength = 40;
    d.transparency = 25;
    d.selfIllumination = 50;
    d.twoSided = true;
    const MaterialLook look = materialLook(owned.model, 0, fileSaysSides(owned.model));
    EXPECT_FLOAT_EQ(look.specular[0], 0.0f);
    EXPECT_FLOAT_EQ(look.specular[1], 0.4f);
    EXPECT_FLOAT_EQ(look.shininess, 64.0f);
    EXPECT_FLOAT_EQ(look.diffuse[3], 0.75f);
    EXPECT_FLOAT_EQ(look.emission[0], 0.5f);
    EXPECT_TRUE(look.twoSided);
    // The file marks one material two-sided, so the other, one-sided, is culled; a block
    // that says nothing of its highlight keeps the default one.
    const MaterialLook other = materialLook(owned.model, 1, fileSaysSides(owned.model));
    EXPECT_FALSE(other.twoSided);
    EXPECT_FLOAT_EQ(other.specular[2], DEFAULT_SPECULAR);
    // Out of range: white.
    EXPECT_FLOAT_EQ(materialLook(owned.model, 7, true).diffuse[1], 1.0f);
}

TEST(MaterialLook, MapFlagsChooseTheWrapping) {
    OwnedModel owned(true);
    const struct {
        uint16_t tiling;
        MapWrap wrap;
    } rows[] = {{0, MapWrap::Repeat},
                {MAP_MIRROR, MapWrap::Mirror},
                {MAP_NO_TILING, MapWrap::ClampToEdge},
                {MAP_DECAL | MAP_MIRROR, MapWrap::ClampToColour}};
    for (const auto& row : rows) {
        owned.details(0).textureMap.present = true;
        owned.details(0).textureMap.tiling = row.tiling;
        EXPECT_EQ(materialLook(owned.model, 0, false).wrapU, row.wrap) << row.tiling;
    }
}

TEST(BakeTexture, BlendsByPercentInvertsAndClassifiesAlpha) {
    MaterialLook look;
    look.diffuse[0] = 1.0f;  // red material
    look.diffuse[1] = look.diffuse[2] = 0.0f;
    look.texturePercent = 0.5f;
    const std::vector<uint8_t> rgb = {0, 0, 0, 255, 255, 255};
    BakedTexture baked;
    bakeTexture(look, 2, 1, rgb.data(), nullptr, baked);
    EXPECT_EQ(std::vector<uint8_t>(baked.rgba.begin(), baked.rgba.end()),
              (std::vector<uint8_t>{128, 0, 0, 255, 255, 128, 128, 255}));
    EXPECT_EQ(baked.alpha, AlphaKind::Opaque);

    look.texturePercent = 1.0f;
    look.negative = true;
    const std::vector<uint8_t> cut = {0, 255};
    bakeTexture(look, 2, 1, rgb.data(), cut.data(), baked);
    EXPECT_EQ(baked.rgba[0], 255);
    EXPECT_EQ(baked.rgba[4], 0);
    EXPECT_EQ(baked.alpha, AlphaKind::CutOut);

    look.negative = false;
    look.diffuse[3] = 0.5f;  // a half-transparent material makes every texel partly clear
    bakeTexture(look, 2, 1, rgb.data(), cut.data(), baked);
    EXPECT_EQ(baked.rgba[7], 128);
    EXPECT_EQ(baked.alpha, AlphaKind::Blended);
}

TEST(BakeTexture, OpacityMapsAreSampledAtTheTexturesSize) {
    // A 2 x 1 map, black then white, read as grey or as its alpha.
    const std::vector<uint8_t> rgba = {0, 0, 0, 200, 255, 255, 255, 10};
    EXPECT_EQ(opacityAtSize(2, 1, rgba.data(), true, false, 4, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(opacityAtSize(2, 1, rgba.data(), true, true, 4, 1), (std::vector<uint8_t>{200, 200, 10, 10}));
}

TEST(BatchOrder, FarthestFirstTiesInOrder) {
    // The eye at the origin looking down -z: z = -10 is farther than z = -1.
    const std::vector<Vec3> centres = {{0, 0, -1}, {0, 0, -10}, {5, 0, -1}, {0, 0, -5}};
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<uint32_t> batches = {0, 1, 2, 3};
    sortBackToFront(centres, identity, batches);
    EXPECT_EQ(batches, (std::vector<uint32_t>{1, 3, 0, 2}));
    // Turned half round about y, the near ones are the far ones.
    const double turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -20, 1};
    sortBackToFront(centres, turned, batches);
    EXPECT_EQ(batches, (std::vector<uint32_t>{0, 2, 3, 1}));
}

}  // namespace
