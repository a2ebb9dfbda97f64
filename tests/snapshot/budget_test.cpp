// SPDX-License-Identifier: MIT
// The snapshot tool's budgets: texture pixels told by the header before decoding (the
// texture layer's budget at the snapshot tool's size), faces
// thinned for drawing, the --memory-limit option; and a thumbnail beside a texture bomb
// through the real executable, written whole under its name and nowhere else.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/bmp_builder.h"
#include "writers3ds/chunk_writer.h"
#include "import3ds/model_importer.h"
#include "texture3ds/png_image.h"
#include "snapshot_textures/snapshot_budget.h"
#include "stb_image_write.h"
#include "test_support/test_dir.h"
#include "texture3ds/texture_files.h"

using namespace import3ds;

namespace {

// An RLE8 bitmap whose stream is a lone end-of-bitmap mark: a few dozen bytes of header and
// palette, width x height pixels decoded.
std::vector<uint8_t> rleBomb(int32_t width, int32_t height) {
    // In RLE8 data a zero byte is an escape and the 1 after it ends the bitmap, so the two pixel
    // bytes are a complete stream whatever size the header states. The palette is 256 entries of 4
    // bytes.
    bmpbuilder::BmpFields f;
    f.width = width;
    f.height = height;
    f.bitCount = 8;
    f.compression = 1;
    f.palette.assign(256 * 4, 0x40);
    f.pixels = {0, 1};
    return bmpbuilder::assembleBmp(f);
}

// Encodes an image whose bytes are all 90 and returns the PNG in memory; only its size matters to
// the callers. The lambda appends, since the writer may hand over its output in more than one
// piece.
std::vector<uint8_t> pngOf(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 90);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, width, height, 3, rgb.data(), width * 3);
    return png;
}

TEST(TextureBudget, RefusesByTheHeaderBeforeDecoding) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t maxPixels;
        bool overBudget;
    };
    // The budget is inclusive: 64 x 64 = 4096 pixels pass a limit of 4096, while 64 x 65 = 4160 do
    // not. The 32 x 16 PNG has 512 pixels, so it passes at 512 and is refused at 511. Decoded in
    // full, the bomb would need 16384 x 16384 x 3 bytes, about 805 million.
    const Case cases[] = {
        {"BMP bomb", rleBomb(16384, 16384), SNAPSHOT_TEXTURE_PIXELS, true},
        {"BMP at the budget", rleBomb(64, 64), 64 * 64, false},
        {"BMP one row past", rleBomb(64, 65), 64 * 64, true},
        {"PNG within", pngOf(32, 16), 512, false},
        {"PNG past", pngOf(32, 16), 511, true},
    };
    for (const Case& c : cases) {
        TextureImage image;
        std::string error;
        const bool decoded = decodeTexture(c.bytes, image, error, c.maxPixels);
        EXPECT_EQ(decoded, !c.overBudget) << c.name << ": " << error;
        // The message has to name the budget exactly when the budget is the cause, so a file
        // refused for another reason does not count as a pass.
        EXPECT_EQ(error.find("pixel budget") != std::string::npos, c.overBudget) << c.name << ": " << error;
        // A refused image must hold no pixels at all; a decoded one holds exactly three bytes for
        // each pixel.
        EXPECT_TRUE(c.overBudget ? image.rgb.empty() : image.rgb.size() == size_t(image.width) * size_t(image.height) * 3)
            << c.name;
    }
}

// Builds one object for each count, with zeroed positions and normals. The arrays come from new[]
// and belong to the model, so the caller must end with freeModelArrays. A count of 0 gives an
// object with neither vertices nor faces.
Model modelWithFaces(const std::vector<int32_t>& faceCounts) {
    Model model;
    for (int32_t faces : faceCounts) {
        MeshObject o{};
        o.vertexCount = faces > 0 ? 3 : 0;
        o.faceCount = faces;
        o.positions = new Vec3[3]();
        o.normals = new Vec3[3]();
        o.faces = new Triangle[static_cast<size_t>(faces)]();
        // The first index of face f is f % 3, which lets the test tell which faces were kept: with
        // step 2, face 1 of the result was face 2 and starts with vertex 2.
        for (int32_t f = 0; f < faces; ++f) o.faces[f] = {{f % 3, (f + 1) % 3, (f + 2) % 3}};
        model.objects.push_back(o);
    }
    model.objectCount = static_cast<int32_t>(model.objects.size());
    return model;
}

TEST(FaceBudget, DropsEmptyObjectsAndThinsFacesEvenly) {
    struct Case {
        std::vector<int32_t> faces;
        int64_t maxFaces;
        int64_t step;
        std::vector<int32_t> kept;
    };
    // The step is the total divided by the limit, rounded up: 30 faces at 15 give 2, 16 faces at 4
    // give 4. Each object then rounds its own share up, so 7 and 9 faces at step 4 leave 2 and 3,
    // five in all for a limit of 4. Objects without faces vanish, even when that leaves none.
    const Case cases[] = {
        {{10, 0, 20}, 30, 1, {10, 20}},
        {{10, 0, 20, 0}, 15, 2, {5, 10}},
        {{7, 9}, 4, 4, {2, 3}},
        {{0, 0}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        Model model = modelWithFaces(c.faces);
        EXPECT_EQ(thinForPicture(model, c.maxFaces), c.step);
        ASSERT_EQ(model.objectCount, static_cast<int32_t>(c.kept.size()));
        ASSERT_EQ(model.objects.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(model.objects[i].faceCount, c.kept[i]) << "object " << i;
            // Every k-th face from the first: face j of the result is face j * step of the object.
            for (int32_t j = 0; j < c.kept[i]; ++j)
                EXPECT_EQ(model.objects[i].faces[j].vertex[0], static_cast<int32_t>((j * c.step) % 3));
        }
        // Thinning changes counts and moves faces within the arrays, so the result must still pass
        // the check made for drawing.
        EXPECT_TRUE(isModelSafeToDraw(model));
        freeModelArrays(model);
    }
}

TEST(MemoryLimitOption, IsTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> words;
        bool ok;
        std::vector<std::string> left;
        uint64_t bytes;
    };
    // The option may stand before or after the other words and takes its value with it. A missing
    // value and one such as 1e9, which is not plain digits, are both errors. In the third row 0 is
    // a valid value.
    const Case cases[] = {
        {{"-s", "256", "a", "b"}, true, {"-s", "256", "a", "b"}, 0},
        {{"--memory-limit", "4096", "-s", "256", "a", "b"}, true, {"-s", "256", "a", "b"}, 4096},
        {{"model", "a", "b", "--memory-limit", "0"}, true, {"model", "a", "b"}, 0},
        {{"-s", "256", "a", "b", "--memory-limit"}, false, {}, 0},
        {{"--memory-limit", "1e9", "-s"}, false, {}, 0},
    };
    for (const Case& c : cases) {
        // The option is kept in state shared by the whole process, so each case starts from a
        // cleared one.
        snapshotMemoryOption() = MemoryLimitOption{};
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), "3ds-snapshot");
        std::vector<char*> argv;
        // These pointers lead into the strings of words, so words must not grow or change from
        // here on.
        for (std::string& w : words) argv.push_back(&w[0]);
        // The argument list ends with a null pointer, as the one given to main does; the check
        // after the call wants it at the new argc.
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        std::string error;
        ASSERT_EQ(takeMemoryLimitOption(argc, argv.data(), error), c.ok) << c.words.size();
        if (!c.ok) {
            EXPECT_EQ(error, "--memory-limit needs a byte count");
            continue;
        }
        // The call lowers argc when it takes words out; the program name in argv[0] is skipped
        // here.
        std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
        // The option was given if words went missing. This keeps a given limit of 0 apart from no
        // option, as bytes is 0 in both.
        EXPECT_EQ(snapshotMemoryOption().given, c.words.size() != c.left.size());
        EXPECT_EQ(snapshotMemoryOption().bytes, c.bytes);
    }
    // Later tests in this process must not see the limit left by the last case.
    snapshotMemoryOption() = MemoryLimitOption{};
}

// The limit is the base plus 64 bytes for each byte of the file: 1000 bytes add 64000. The third
// check is the size at which the sum just reaches the cap. For UINT64_MAX the product would wrap
// in 64 bits, and the cap must still come out.
TEST(ImportBudget, DefaultGrowsWithTheFileUpToItsCap) {
    EXPECT_EQ(defaultMemoryLimit(0), BUDGET_BASE_BYTES);
    EXPECT_EQ(defaultMemoryLimit(1000), BUDGET_BASE_BYTES + 64000);
    EXPECT_EQ(defaultMemoryLimit((BUDGET_MAX_BYTES - BUDGET_BASE_BYTES) / 64), BUDGET_MAX_BYTES);
    EXPECT_EQ(defaultMemoryLimit(UINT64_MAX), BUDGET_MAX_BYTES);
}

// Runs in the test folder, so args may use bare file names, and without DISPLAY, so no X server
// can be used. The shell puts both outputs into that same folder, where entries will list them.
// Returns 128 when the shell did not exit normally.
int runSnapshot(const TestDir& dir, const std::string& args) {
    const std::string command = "cd " + dir.path() + " && env -u DISPLAY " SNAPSHOT_EXE " " + args + " >" +
                                dir.file("stdout") + " 2>" + dir.file("stderr");
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
}

std::vector<std::string> entries(const TestDir& dir) {
    std::vector<std::string> names;
    // The iterator gives names in no fixed order, hence the sort before they are compared.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Thumbnail, BesideATextureBombIsDrawnUntexturedAndWrittenWhole) {
    TestDir dir;
    Scene scene;
    // The material names its texture file; together with the object's texture coordinates this
    // makes the program try to load the bomb.
    scene.materials.push_back({"bomb", {200, 100, 50}, "bomb.bmp"});
    SceneObject o;
    o.name = "tri";
    o.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    o.texCoords = {0, 0, 1, 0, 0, 1};
    o.faces = {0, 1, 2};
    o.materialName = "bomb";
    scene.objects.push_back(o);
    ASSERT_TRUE(dir.write("m.3ds", writeScene(scene)));
    ASSERT_TRUE(dir.write("bomb.bmp", rleBomb(16384, 16384)));
    ASSERT_TRUE(dir.write("empty.3ds", writeScene(Scene())));

    // A refused texture is only a warning: the status is 0 and the picture is still drawn.
    EXPECT_EQ(runSnapshot(dir, "-s 64 m.3ds out.png"), 0);
    // If the file cannot be opened, this stays empty and the comparison below fails.
    std::string errors;
    if (FILE* f = std::fopen(dir.file("stderr").c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) errors.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    // The first line only: the leak checker of the sanitizer build reports after it.
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
              "3ds-snapshot: warning: texture bomb.bmp of material bomb in .: image of 16384x16384 pixels is over the "
              "pixel budget; drawn untextured\n");
    RgbImage picture;
    std::string error;
    ASSERT_TRUE(readPng(dir.file("out.png"), picture, error)) << error;
    EXPECT_EQ(picture.width, 64);
    // No temporary file is left beside the picture.
    const std::vector<std::string> after = {"bomb.bmp", "empty.3ds", "m.3ds", "out.png", "stderr", "stdout"};
    EXPECT_EQ(entries(dir), after);

    // A model with nothing to draw leaves the earlier picture as it was.
    EXPECT_EQ(runSnapshot(dir, "-s 64 empty.3ds out.png"), 1);
    // The failed run must leave the pixels of the first picture in place, and add no file to the
    // folder.
    RgbImage again;
    ASSERT_TRUE(readPng(dir.file("out.png"), again, error)) << error;
    EXPECT_EQ(again.rgb, picture.rgb);
    EXPECT_EQ(entries(dir), after);
}

}  // namespace
