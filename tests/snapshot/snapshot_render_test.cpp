// SPDX-License-Identifier: MIT
// Offscreen drawing with the viewer's frame code: textures found in any letter case and
// format (or the object drawn untextured with a warning), and scene frames that equal the
// viewer's own sequence of frames.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "writers3ds/bmp_writer.h"
#include "writers3ds/chunk_writer.h"
#include "render/sample_frame.h"
#include "render/offscreen_context.h"
#include "snapshot_gl/snapshot_render.h"
#include "stb_image_write.h"
#include "test_support/test_dir.h"

using namespace import3ds;

namespace {

// A square facing the viewer's camera: in file terms (z up) it stands in the x-z plane.
SceneObject square(const std::string& name, float half, bool withTexCoords, const std::string& material) {
    SceneObject o;
    o.name = name;
    o.positions = {-half, 0, -half, half, 0, -half, half, 0, half, -half, 0, half};
    o.faces = {0, 1, 2, 0, 2, 3};
    if (withTexCoords) {
        o.texCoords = {0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.25f, 0.75f};
    }
    o.materialName = material;
    return o;
}

SceneMaterial material(const std::string& name, const std::string& bitmap) {
    SceneMaterial m;
    m.name = name;
    m.rgb[2] = 255;  // blue: what an untextured object shows
    m.bitmapFile = bitmap;
    return m;
}

// 8 x 8, the left half blue and the right half red.
std::vector<uint8_t> halves() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64; ++i) {
        const bool right = i % 8 >= 4;
        rgb.insert(rgb.end(), {uint8_t(right ? 255 : 0), 0, uint8_t(right ? 0 : 255)});
    }
    return rgb;
}

std::vector<uint8_t> solidRed() {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 64; ++i) {
        rgb.insert(rgb.end(), {255, 0, 0});
    }
    return rgb;
}

void appendToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The red 8 x 8 texture in the format its name's extension gives, or garbage for ".bad".
std::vector<uint8_t> redTextureFile(const std::string& name) {
    std::string ext = name.substr(name.size() - 4);
    for (char& ch : ext) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    std::vector<uint8_t> out;
    if (ext == ".bmp") {
        return encodeBmp24(8, 8, solidRed());
    }
    if (ext == ".png") {
        stbi_write_png_to_func(appendToVector, &out, 8, 8, 3, solidRed().data(), 24);
    } else if (ext == ".jpg") {
        stbi_write_jpg_to_func(appendToVector, &out, 8, 8, 3, solidRed().data(), 95);
    } else {
        out.assign(100, 0x5A);
    }
    return out;
}

struct TextureCase {
    const char* name;
    const char* onDisk;      // empty: no file
    const char* named;       // the material's bitmap name
    bool textured;
};

void PrintTo(const TextureCase& c, std::ostream* os) { *os << c.named; }

class ModelTexture : public testing::TestWithParam<TextureCase> {};

TEST_P(ModelTexture, FoundInAnyCaseOrDrawnUntexturedWithAWarning) {
    const TextureCase& c = GetParam();
    TestDir dir;
    if (c.onDisk[0] != '\0') {
        ASSERT_TRUE(dir.write(c.onDisk, redTextureFile(c.onDisk)));
    }
    Scene scene;
    scene.materials.push_back(material("paint", c.named));
    scene.objects.push_back(square("square", 1.0f, true, "paint"));
    ASSERT_TRUE(dir.write("square.3ds", writeScene(scene)));

    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.create(64, 64, error)) << error;
    initGlState();
    Model model;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loadSnapshotModel(model, dir.file("square.3ds"), error)) << error;
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(drawModelPicture(model, 64, 64, 0.0));
    const RgbImage image = context.readImage();
    freeModelArrays(model);

    const uint8_t* centre = &image.rgb[(32 * 64 + 32) * 3];
    if (c.textured) {
        EXPECT_GT(centre[0], centre[2] + 60) << "expected the red texture";
        EXPECT_EQ(warnings, "");
    } else {
        EXPECT_GT(centre[2], centre[0] + 60) << "expected the blue material colour";
        EXPECT_NE(warnings.find(c.named), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("drawn untextured"), std::string::npos) << warnings;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelTexture,
    testing::Values(TextureCase{"png", "red.png", "red.png", true},
                    TextureCase{"png_other_case", "Red.PNG", "RED.png", true},
                    TextureCase{"bmp_other_case", "red.bmp", "RED.BMP", true},
                    TextureCase{"jpg_other_case", "RED.JPG", "red.jpg", true},
                    TextureCase{"missing", "", "gone.jpg", false},
                    TextureCase{"undecodable", "broken.bad", "broken.bad", false}),
    [](const testing::TestParamInfo<TextureCase>& p) { return std::string(p.param.name); });

// Slot A's first object is textured but has no texture coordinates, so it takes whatever
// coordinate the previous frame's drawing left: frame N must be drawn from frame N - 1's
// state, not from a fresh one.
class SceneFrames : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeBmp24(dir.file("halves.bmp"), 8, 8, halves()));
        Scene a;
        a.materials.push_back(material("halves", "halves.bmp"));
        a.objects.push_back(square("bare", 2.0f, false, "halves"));
        a.objects.push_back(square("mapped", 1.0f, true, "halves"));
        Scene b;
        b.materials.push_back(material("halves", "halves.bmp"));
        b.objects.push_back(square("mapped", 30.0f, true, "halves"));
        ASSERT_TRUE(dir.write("a.3ds", writeScene(a)));
        ASSERT_TRUE(dir.write("b.3ds", writeScene(b)));
    }

    // A fresh context with both models loaded; `draw` then draws them into it.
    template <typename Draw>
    RgbImage picture(Draw draw) {
        OffscreenContext context;
        std::string error;
        EXPECT_TRUE(context.create(SCENE_WIDTH, SCENE_HEIGHT, error)) << error;
        initGlState();
        Model first;
        Model second;
        EXPECT_TRUE(loadSnapshotModel(first, dir.file("a.3ds"), error)) << error;
        EXPECT_TRUE(loadSnapshotModel(second, dir.file("b.3ds"), error)) << error;
        draw(first, second);
        RgbImage image = context.readImage();
        freeModelArrays(first);
        freeModelArrays(second);
        return image;
    }

    TestDir dir;
};

TEST_F(SceneFrames, FrameNEqualsTheViewersNthFrame) {
    for (uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t{7}}) {
        const RgbImage viewer = picture([n](const Model& first, const Model& second) {
            resizeView(SCENE_WIDTH, SCENE_HEIGHT);
            float spinAngle = 0.0f;
            for (uint64_t i = 0; i <= n; ++i) {
                drawFrameContents(first, second, spinAngle);
            }
        });
        const RgbImage snapshot =
            picture([n](const Model& first, const Model& second) { drawSceneFrame(first, second, n); });
        EXPECT_TRUE(viewer.rgb == snapshot.rgb) << "frame " << n;
    }
}

}  // namespace
