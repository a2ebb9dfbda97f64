// SPDX-License-Identifier: MIT
// The keyboard handler, model loading with textures, and the start-up order.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "writers3ds/bmp_writer.h"
#include "writers3ds/chunk_writer.h"
#include "viewer_app/handlers.h"
#include "viewer_app/model_loading.h"
#include "viewer_app/startup.h"
#include "viewer_test_support.h"

using namespace import3ds;

namespace viewer_test {
namespace {

namespace fs = std::filesystem;

// Drives the key handler, model loading and start-up, and checks them against recorded GL and GLUT
// calls. The key tests fill modelA and modelB directly; Escape ends the process, so it runs in a
// child where an exit hook reports whether the arrays were released. The loading tests write small
// bitmaps and scenes into a directory of their own, load them by relative name and compare the
// calls with sequences built by upload(), where a hash stands for the pixels. The start-up test
// records the GL state calls first, then runs the whole viewer and checks calls, handlers and both
// slots.
bool arraysReleased(const Model& model) {
    for (const MeshObject& o : model.objects) {
        if (o.faces || o.normals || o.positions || o.texCoords) return false;
    }
    return true;
}

// Runs inside the exiting child, after handleKey's exit has begun.
void reportRelease() {
    // EXPECT_EXIT matches its pattern against the child's stderr, so the report has to go there.
    std::fprintf(stderr, "A %s, B %s\n", arraysReleased(modelA) ? "released" : "kept",
                 arraysReleased(modelB) ? "released" : "kept");
}

using HandleKeyTest = ViewerTest;

// The hook is registered before the key is handled, so it sees the slots as handleKey leaves them.
// If handleKey returned, exit(3) would end the child with a status the test rejects.
TEST_F(HandleKeyTest, EscapeReleasesBothSlotsAndExitsWithZero) {
    addObject(modelA, triangleObject(true));
    addObject(modelB, triangleObject(false));
    // With a second object in the slot, a release that stops after the first is reported as kept.
    addObject(modelB, triangleObject(true));
    EXPECT_EXIT(
        {
            std::atexit(reportRelease);
            handleKey(27, 5, 5);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "A released, B released");
}

TEST_F(HandleKeyTest, EscapeWithEmptySlotsStillExitsWithZero) {
    EXPECT_EXIT(handleKey(27, 0, 0), testing::ExitedWithCode(0), "");
}

TEST_F(HandleKeyTest, EveryOtherKeyDoesNothing) {
    addObject(modelA, triangleObject(true));
    const MeshObject before = modelA.objects[0];
    // The counter is an int because an unsigned char can never reach 256, and the loop would not
    // end.
    for (int key = 0; key < 256; ++key) {
        if (key == 27) continue;
        handleKey(static_cast<unsigned char>(key), 10, 20);
    }
    EXPECT_TRUE(gl_recorder::calls().empty());
    EXPECT_EQ(modelA.objects[0].faces, before.faces);
    EXPECT_EQ(modelA.objects[0].positions, before.positions);
    EXPECT_EQ(modelA.objects[0].normals, before.normals);
    EXPECT_EQ(modelA.objects[0].texCoords, before.texCoords);
}

// Each test runs in a directory of its own holding the files it writes, since the viewer
// opens model and bitmap files by their names, relative to the working directory.
class LoadingTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        previous_ = fs::current_path();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name together keep tests running at the same time in separate
        // processes out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("viewer_test_" + std::to_string(getpid()) + "_" + info->name());
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    // Undoes SetUp in reverse: the working directory is restored before the test's directory is
    // removed, so the process is never left in a deleted one.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
        ViewerTest::TearDown();
    }

    // A bitmap of width x height distinct pixels; returns the hash of its pixel rows.
    static double writeBitmap(const char* name, int width, int height, uint8_t seed) {
        std::vector<uint8_t> rgb;
        // Byte i is seed + 7 * i modulo 256, so seed 11 gives 11, 18, 25 and so on. As 7 is odd,
        // no value repeats within 256 bytes.
        for (int i = 0; i < width * height * 3; ++i) rgb.push_back(static_cast<uint8_t>(seed + 7 * i));
        EXPECT_TRUE(writeBmp24(name, width, height, rgb));
        return gl_recorder::hashBytes(rgb.data(), rgb.size());
    }

    // Returns void because the ASSERT macros need it. A failed one leaves only this function, and
    // the calling test carries on.
    static void writeModel(const char* name, const Scene& scene) {
        std::vector<uint8_t> bytes = writeScene(scene);
        FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }

    static SceneMaterial sceneMaterial(const char* name, const char* bitmap) {
        SceneMaterial m;
        m.name = name;
        m.bitmapFile = bitmap;
        return m;
    }

    static SceneObject sceneTriangle(const char* name, const char* materialName) {
        SceneObject o;
        o.name = name;
        o.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        o.faces = {0, 1, 2};
        o.texCoords = {0, 0, 1, 0, 0, 1};
        o.materialName = materialName;
        return o;
    }

    // The calls that make one texture from a bitmap of width x height pixels.
    static std::vector<Call> upload(double texture, int width, int height, double pixels) {
        // Rows are packed at 3 * width bytes, so a width of 3 gives 9. GL's default alignment of 4
        // would step 12 bytes per row, hence the alignment of 1 before the upload.
        return {
            call("glGenTextures", {1}),
            call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}),
            call("glBindTexture", {GL_TEXTURE_2D, texture}),
            call("gluBuild2DMipmaps", {GL_TEXTURE_2D, 3, double(width), double(height), GL_RGB,
                                       GL_UNSIGNED_BYTE, pixels}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}),
            call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}),
        };
    }

    fs::path previous_;
    fs::path dir_;
};

void append(std::vector<Call>& to, const std::vector<Call>& from) { to.insert(to.end(), from.begin(), from.end()); }

// Ascending material order, one texture per bitmap material even when two name one file,
// sides that are not powers of two, and every other slot cleared.
TEST_F(LoadingTest, UploadsOneTexturePerBitmapMaterialInOrder) {
    double a = writeBitmap("a.bmp", 3, 1, 11);
    double b = writeBitmap("b.bmp", 5, 3, 99);
    Scene scene;
    scene.materials = {sceneMaterial("first", "a.bmp"), sceneMaterial("plain", ""),
                       sceneMaterial("second", "b.bmp"), sceneMaterial("again", "a.bmp")};
    scene.objects = {sceneTriangle("tri", "second")};
    writeModel("scene.3ds", scene);
    Model model;
    // A stale id in every slot makes one that loadModel fails to clear show up as 99.
    for (uint32_t& id : model.textureIds) id = 99;

    loadModel(model, "scene.3ds");

    std::vector<Call> expected;
    append(expected, upload(1, 3, 1, a));
    append(expected, upload(2, 5, 3, b));
    append(expected, upload(3, 3, 1, a));
    EXPECT_EQ(gl_recorder::calls(), expected);
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_TRUE(model.objects[0].hasTexture);
    // Ids follow the order of upload: materials 0, 2 and 3 get 1, 2 and 3. Material 1 has no
    // bitmap and stays 0, as do the slots from 4 on, which the initializer zeroes.
    uint32_t slots[TEXTURE_SLOTS] = {1, 0, 2, 3};
    for (int i = 0; i < TEXTURE_SLOTS; ++i) EXPECT_EQ(model.textureIds[i], slots[i]) << i;
    freeModelArrays(model);
}

// Unlike a missing bitmap, a missing model file does not end the process: loadModel returns with
// no objects and every slot zeroed.
TEST_F(LoadingTest, MissingModelFileClearsTheSlotsAndMakesNoTexture) {
    Model model;
    for (uint32_t& id : model.textureIds) id = 99;
    loadModel(model, "nothing.3ds");
    EXPECT_TRUE(gl_recorder::calls().empty());
    EXPECT_EQ(model.objectCount, 0);
    for (uint32_t id : model.textureIds) EXPECT_EQ(id, 0u);
}

// The scene has no objects, so the bitmap is read for the material alone. The pattern is a regular
// expression, hence the escaped dot.
TEST_F(LoadingTest, MissingBitmapEndsWithMessageAndStatusOne) {
    Scene scene;
    scene.materials = {sceneMaterial("lost", "gone.bmp")};
    writeModel("scene.3ds", scene);
    Model model;
    EXPECT_EXIT(loadModel(model, "scene.3ds"), testing::ExitedWithCode(1),
                "Unable to load the bitmap file: gone\\.bmp\n");
}

// Only materials 0..99 have a texture slot: the bitmap of material 100 is not even read,
// so its missing file ends nothing.
TEST_F(LoadingTest, MaterialsBeyondTheTableGetNoTexture) {
    double a = writeBitmap("a.bmp", 2, 2, 5);
    Scene scene;
    // The fillers take indices 0 to 98, which puts "last" in the final slot, 99, and "beyond" at
    // 100, just past the table.
    for (int i = 0; i < TEXTURE_SLOTS - 1; ++i) scene.materials.push_back(sceneMaterial("plain", ""));
    scene.materials.push_back(sceneMaterial("last", "a.bmp"));
    scene.materials.push_back(sceneMaterial("beyond", "gone.bmp"));
    scene.objects = {sceneTriangle("tri", "beyond")};
    writeModel("scene.3ds", scene);
    Model model;

    loadModel(model, "scene.3ds");

    EXPECT_EQ(gl_recorder::calls(), upload(1, 2, 2, a));
    EXPECT_EQ(model.textureIds[TEXTURE_SLOTS - 1], 1u);
    ASSERT_EQ(model.objectCount, 1);
    // The triangle's material exists but has no slot, so the object must load as untextured.
    EXPECT_FALSE(model.objects[0].hasTexture);
    freeModelArrays(model);
}

// The preset 8 shows that a null name leaves the slot as it was, neither cleared nor replaced.
TEST_F(LoadingTest, UploadWithoutFileNameDoesNothing) {
    uint32_t slots[TEXTURE_SLOTS] = {};
    slots[4] = 8;
    uploadBitmapTexture(slots, nullptr, 4);
    EXPECT_TRUE(gl_recorder::calls().empty());
    EXPECT_EQ(slots[4], 8u);
}

// bed29.3ds goes into modelA and Banana.3ds into modelB, after the window and the GL state;
// the handlers come last, then the main loop.
TEST_F(LoadingTest, StartUpRunsItsStepsInOrder) {
    double bed = writeBitmap("bed.bmp", 4, 2, 3);
    Scene bedScene;
    bedScene.materials = {sceneMaterial("cloth", "bed.bmp")};
    bedScene.objects = {sceneTriangle("Bed", "cloth")};
    writeModel("bed29.3ds", bedScene);
    Scene bananaScene;
    bananaScene.objects = {sceneTriangle("Peel", ""), sceneTriangle("Stalk", "")};
    writeModel("Banana.3ds", bananaScene);

    // Taking the calls also empties the recording, so the comparison below sees only what
    // runViewer does.
    initGlState();
    std::vector<Call> glState = takeCalls();

    char program[] = "3ds-viewer";
    char option[] = "-sync";
    char* argv[] = {program, option, nullptr};
    int argc = 2;
    runViewer(&argc, argv);

    std::vector<Call> expected = {
        call("glutInit", {2}, "3ds-viewer -sync"),
        call("glutInitDisplayMode", {18}),
        call("glutInitWindowPosition", {0, 0}),
        call("glutInitWindowSize", {700, 500}),
        call("glutCreateWindow", {}, "Displaying 3DS files with GLUT."),
    };
    append(expected, glState);
    // Only the bed scene has a material, so loading both files makes a single texture.
    append(expected, upload(1, 4, 2, bed));
    append(expected, {call("glutDisplayFunc"), call("glutReshapeFunc"), call("glutKeyboardFunc"),
                      call("glutIdleFunc"), call("glutMainLoop")});
    EXPECT_EQ(gl_recorder::calls(), expected);

    const gl_recorder::GlutHandlers& handlers = gl_recorder::glutHandlers();
    EXPECT_EQ(handlers.display, &displayFrame);
    EXPECT_EQ(handlers.reshape, &resizeView);
    EXPECT_EQ(handlers.keyboard, &handleKey);
    // The same function serves as display and idle handler, so frames keep being drawn while no
    // events wait, which keeps the models turning.
    EXPECT_EQ(handlers.idle, &displayFrame);

    // The files differ in object count and names, so models loaded into the wrong slots would fail
    // here.
    ASSERT_EQ(modelA.objectCount, 1);
    EXPECT_STREQ(modelA.objects[0].name, "Bed");
    EXPECT_EQ(modelA.textureIds[0], 1u);
    ASSERT_EQ(modelB.objectCount, 2);
    EXPECT_STREQ(modelB.objects[1].name, "Stalk");
}

}  // namespace
}  // namespace viewer_test
