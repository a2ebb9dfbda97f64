// The 3ds-snapshot command line: each form's picture size, exit status and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "chunk_writer.h"
#include "png_image.h"
#include "test_dir.h"

namespace {

struct CliCase {
    const char* name;
    const char* args;  // after the executable; see expand
    int status;
    int width;   // 0: no picture is written
    int height;
    const char* stderrHas;  // empty: anything
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.args; }

// Words of `args` that begin with IN get the fixture directory in front; OUT becomes the
// picture's path.
std::string expand(const std::string& args, const TestDir& dir) {
    std::string out;
    size_t start = 0;
    while (start <= args.size()) {
        size_t end = args.find(' ', start);
        if (end == std::string::npos) {
            end = args.size();
        }
        const std::string word = args.substr(start, end - start);
        out += out.empty() ? "" : " ";
        if (word == "OUT") {
            out += dir.file("out.png");
        } else if (word.rfind("IN", 0) == 0) {
            out += dir.file(word.substr(2));
        } else {
            out += word;
        }
        start = end + 1;
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    return text;
}

class Cli : public testing::TestWithParam<CliCase> {};

TEST_P(Cli, StatusPictureAndMessage) {
    const CliCase& c = GetParam();
    TestDir dir;
    SceneObject triangle;
    triangle.name = "tri";
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    triangle.faces = {0, 1, 2};
    Scene scene;
    scene.objects.push_back(triangle);
    ASSERT_TRUE(dir.write("tri.3ds", writeScene(scene)));
    ASSERT_TRUE(dir.write("empty.3ds", writeScene(Scene())));
    ASSERT_TRUE(dir.write("text.3ds", {'h', 'e', 'l', 'l', 'o'}));

    const std::string args = expand(c.args, dir);
    const std::string command = "cd " + dir.path() + " && env -u DISPLAY " SNAPSHOT_EXE " " + args +
                                " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << command;
    const std::string errors = readFile(dir.file("stderr"));
    EXPECT_NE(errors.find(c.stderrHas), std::string::npos) << errors;

    RgbImage picture;
    std::string error;
    const bool written = readPng(dir.file("out.png"), picture, error);
    ASSERT_EQ(written, c.width > 0) << error;
    if (written) {
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Cli,
    testing::Values(
        CliCase{"thumbnail", "-s 48 INtri.3ds OUT", 0, 48, 48, ""},
        CliCase{"model_default_size", "model INtri.3ds OUT", 0, 512, 512, ""},
        CliCase{"model_size_and_yaw", "model INtri.3ds OUT --size 80x40 --yaw -30.5", 0, 80, 40, ""},
        CliCase{"scene_without_models", "scene --frame 3 OUT", 0, 700, 500, "bed29.3ds"},
        CliCase{"model_missing", "model INnone.3ds OUT", 1, 0, 0, "none.3ds"},
        CliCase{"model_not_3ds", "-s 32 INtext.3ds OUT", 1, 0, 0, "text.3ds"},
        CliCase{"model_without_vertices", "-s 32 INempty.3ds OUT", 1, 0, 0, "no vertex"},
        CliCase{"unwritable_output", "-s 32 INtri.3ds INnodir/out.png", 1, 0, 0, "cannot write"},
        CliCase{"thumbnail_size_zero", "-s 0 INtri.3ds OUT", 2, 0, 0, "usage"},
        CliCase{"size_without_height", "model INtri.3ds OUT --size 80", 2, 0, 0, "usage"},
        CliCase{"size_too_large", "model INtri.3ds OUT --size 9000x10", 2, 0, 0, "usage"},
        CliCase{"yaw_not_a_number", "model INtri.3ds OUT --yaw left", 2, 0, 0, "usage"},
        CliCase{"scene_without_frame", "scene OUT", 2, 0, 0, "usage"},
        CliCase{"scene_negative_frame", "scene --frame -1 OUT", 2, 0, 0, "usage"},
        CliCase{"unknown_command", "draw OUT", 2, 0, 0, "usage"}),
    [](const testing::TestParamInfo<CliCase>& p) { return std::string(p.param.name); });

}  // namespace
