// SPDX-License-Identifier: MIT
// The 3ds-snapshot command line: each form's picture size, exit status and messages, one
// line for each wrong command line; batches that skip a bad file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <sys/stat.h>

#include "writers3ds/chunk_writer.h"
#include "writers3ds/keyframer_writer.h"
#include "texture3ds/png_image.h"
#include "texture3ds/png_rgba_image.h"
#include "test_support/test_dir.h"
#include "v3ds_version.h"

namespace {

// One command line with what it must lead to. The rows use status 0 for success, 1 for an input or
// output that fails, and 2 for a wrong command line, which also brings the stricter check of the
// message.
struct CliCase {
    const char* name;
    const char* args;  // after the executable; see expand
    int status;
    int width;   // 0: no picture is written
    int height;
    const char* stderrHas;  // empty: anything
    // The default lets a row that expects nothing special on standard output leave this field out.
    const char* stdoutHas = "";
};

// GoogleTest finds this by the type of its argument and prints the command line in place of the
// raw bytes of the struct. It must stay in the namespace of CliCase to be found.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.args; }

// Words of `args` that begin with IN get the fixture directory in front; OUT becomes the
// picture's path.
std::string expand(const std::string& args, const TestDir& dir) {
    // Splits at single spaces and joins the words again: "-s 48 INtri.3ds OUT" becomes "-s 48
    // <dir>/tri.3ds <dir>/out.png". Quotes are kept as they stand, since the shell that runs the
    // line removes them; '#102030' needs them, or the shell would take it for a comment.
    std::string out;
    size_t start = 0;
    // The last word ends at the end of the string, after which start is size + 1 and the loop
    // stops. Empty args pass through once with an empty word and give an empty result.
    while (start <= args.size()) {
        size_t end = args.find(' ', start);
        if (end == std::string::npos) {
            end = args.size();
        }
        const std::string word = args.substr(start, end - start);
        out += out.empty() ? "" : " ";
        // Only the whole word OUT counts, so an option such as --out-dir is left alone.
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

// Gives the bytes unchanged, so it serves for PNG files as well as for messages. A file that
// cannot be opened reads as empty text.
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

// A triangle whose node moves it along x over frames 0 to 10 (or stays), and a camera.
Scene movingTriangle(bool moving) {
    // Starts from the shared animated scene for the keyframer it brings, which is used below
    // without a check, and then replaces its objects, cameras and nodes.
    Scene s = animatedScene();
    SceneObject m;
    m.smoothing = false;
    m.name = "tri";
    m.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    m.faces = {0, 1, 2};
    // With an identity matrix here and a node at the origin with no turn and unit scale, the
    // stored mesh and the placed one agree. The comparison of still.3ds with its plain picture
    // rests on this.
    m.meshMatrix = IDENTITY_AXES;
    s.objects = {m};
    // This is the only camera: the test table asks for it by name and also expects it as the whole
    // list in the message about an unknown one.
    s.cameras = {{"Cam", {0.5f, -6, 0.5f}, {0.5f, 0, 0.5f}, 0, 35}};
    KfNode n;
    n.id = 0;
    // A 3DS node finds its mesh by name, so this must be the name given to the object above.
    n.name = "tri";
    n.position = constantTrack({0, 0, 0});
    // The second key takes the node from x = 0 at frame 0 to x = 2 at frame 10; without it the
    // track stays constant.
    if (moving) {
        KfKey end;
        end.frame = 10;
        end.value = {2, 0, 0};
        n.position.keys.push_back(end);
    }
    n.rotation = constantTrack({0, 0, 0, 1});
    n.scale = constantTrack({1, 1, 1});
    // The segment ends at the frame of the last key, so frame 10 lies within the animation.
    s.keyframer->segmentEnd = 10;
    s.keyframer->nodes = {n};
    return s;
}

// tri.3ds (a triangle), empty.3ds (no object), text.3ds (not a 3DS file), -dash.3ds (a
// triangle whose name looks like an option) and sub/ (a folder).
void writeFixtures(const TestDir& dir) {
    SceneObject triangle;
    triangle.name = "tri";
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    triangle.faces = {0, 1, 2};
    Scene scene;
    scene.objects.push_back(triangle);
    // ASSERT macros return from the function they stand in, which is why this one returns void; a
    // failure ends the helper, not the test that called it.
    ASSERT_TRUE(dir.write("tri.3ds", writeScene(scene)));
    // The same scene as tri.3ds under another name, so both must give the same picture; the batch
    // test compares them with one reference.
    ASSERT_TRUE(dir.write("-dash.3ds", writeScene(scene)));
    ASSERT_TRUE(dir.write("empty.3ds", writeScene(Scene())));
    ASSERT_TRUE(dir.write("text.3ds", {'h', 'e', 'l', 'l', 'o'}));
    ASSERT_TRUE(dir.write("anim.3ds", writeScene(movingTriangle(true))));
    ASSERT_TRUE(dir.write("still.3ds", writeScene(movingTriangle(false))));
    // A folder and a named pipe stand in for paths that exist but are no regular file. Each must
    // be refused with its own message.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.3ds").c_str(), 0600), 0);  // no writer: an open would wait
}

// Runs 3ds-snapshot with `args` in the fixture folder; its output lands in dir/stdout and
// dir/stderr. Returns the exit status, -1 when it did not exit, 124 when it ran a minute.
int runSnapshot(const TestDir& dir, const std::string& args) {
    // The change of folder lets args use bare names, while those made by expand are full paths.
    // Without the time limit, a program that opened the named pipe would wait for a writer and
    // hang the test run. DISPLAY is removed, so drawing must work without an X server.
    const std::string command = "cd " + dir.path() + " && timeout 60 env -u DISPLAY " SNAPSHOT_EXE " " + args +
                                " >" + dir.file("stdout") + " 2>" + dir.file("stderr");
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit status itself: on Linux, status 1 arrives as 256,
    // so it has to be unpacked before it is compared.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Holds nothing of its own: it gives the rows a suite to run in. The files are made inside the
// test, so each row has a new folder and cannot find a picture drawn by another.
class Cli : public testing::TestWithParam<CliCase> {};

TEST_P(Cli, StatusPictureAndMessage) {
    const CliCase& c = GetParam();
    TestDir dir;
    writeFixtures(dir);

    const std::string args = expand(c.args, dir);
    EXPECT_EQ(runSnapshot(dir, args), c.status) << args;
    const std::string errors = readFile(dir.file("stderr"));
    // An empty expectation is found at position 0 of any text, so such a row accepts whatever was
    // printed. The same holds for standard output below.
    EXPECT_NE(errors.find(c.stderrHas), std::string::npos) << errors;
    EXPECT_NE(readFile(dir.file("stdout")).find(c.stdoutHas), std::string::npos) << readFile(dir.file("stdout"));
    // The first newline must also be the last character, which allows one line and no more.
    if (c.status == 2) {
        // One line that names the problem and points to the help.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        // This also catches an empty message, for which the check above holds: find gives npos,
        // and 0 - 1 wraps to the same value.
        EXPECT_NE(errors.find("--help')"), std::string::npos) << errors;
    }

    RgbImage picture;
    std::string error;
    const bool written = readPng(dir.file("out.png"), picture, error);
    // A width of 0 stands for no picture, so a row that fails must also leave no readable out.png
    // behind. The assertion stops before the sizes of an unread picture are compared.
    ASSERT_EQ(written, c.width > 0) << error;
    if (written) {
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// Each row's name becomes part of its test's name, so it must be unique and use only letters,
// digits and underscores. Model pictures default to 512 x 512 and scene pictures to 700 x 500.
// Some rows expect a message and yet status 0: a scene whose models are absent and --at on a file
// without a keyframer are both still drawn. The help and version rows print to standard output and
// write no picture. Size limits are tried just outside the range, as with 0, and the crease angle
// at 181.
INSTANTIATE_TEST_SUITE_P(
    Forms, Cli,
    testing::Values(
        CliCase{"thumbnail", "-s 48 INtri.3ds OUT", 0, 48, 48, ""},
        CliCase{"thumbnail_xx_large", "-s 1024 INtri.3ds OUT", 0, 1024, 1024, ""},
        CliCase{"model_default_size", "model INtri.3ds OUT", 0, 512, 512, ""},
        CliCase{"model_size_and_yaw", "model INtri.3ds OUT --size 80x40 --yaw -30.5", 0, 80, 40, ""},
        CliCase{"options_first", "model --size 30x20 --background '#102030' INtri.3ds OUT", 0, 30, 20, ""},
        CliCase{"thumbnail_background", "-s 40 --background white INtri.3ds OUT", 0, 40, 40, ""},
        CliCase{"up_and_crease", "model --up y --crease 30 INtri.3ds OUT", 0, 512, 512, ""},
        CliCase{"up_not_an_axis", "-s 32 --up x INtri.3ds OUT", 2, 0, 0, "--up: 'x' is not z or y"},
        CliCase{"crease_past_180", "-s 32 --crease 181 INtri.3ds OUT", 2, 0, 0,
                "--crease: '181' is not an angle from 0 to 180"},
        CliCase{"scene_with_up", "scene --frame 0 --up y OUT", 2, 0, 0, "--up is not an option of scene"},
        CliCase{"double_dash_ends_options", "-s 32 -- -dash.3ds OUT", 0, 32, 32, ""},
        CliCase{"scene_without_models", "scene --frame 3 OUT", 0, 700, 500, "bed29.3ds"},
        CliCase{"help", "--help", 0, 0, 0, "", "usage: 3ds-snapshot scene --frame N OUT.png"},
        CliCase{"help_scene", "scene --help", 0, 0, 0, "", "exactly as the viewer draws it"},
        CliCase{"help_model", "model --help", 0, 0, 0, "", "--background COLOR"},
        CliCase{"help_thumbnail", "-s --help", 0, 0, 0, "", "usage: 3ds-snapshot -s SIZE [OPTIONS] INPUT OUTPUT"},
        CliCase{"version", "--version", 0, 0, 0, "", "3ds-snapshot " V3DS_VERSION "\n" V3DS_LICENCE_LINE "\n"},
        CliCase{"model_missing", "model INnone.3ds OUT", 1, 0, 0, "none.3ds: cannot be opened: No such file or directory"},
        CliCase{"model_is_a_directory", "-s 32 INsub OUT", 1, 0, 0, "sub: is a directory, not a regular file"},
        CliCase{"model_named_pipe", "model INpipe.3ds OUT", 1, 0, 0, "pipe.3ds: is a named pipe, not a regular file"},
        CliCase{"thumbnail_named_pipe", "-s 128 INpipe.3ds OUT", 1, 0, 0, "pipe.3ds: is a named pipe, not a regular file"},
        CliCase{"model_not_3ds", "-s 32 INtext.3ds OUT", 1, 0, 0, "text.3ds: not a 3DS file"},
        CliCase{"model_without_vertices", "-s 32 INempty.3ds OUT", 1, 0, 0, "no vertex"},
        CliCase{"unwritable_output", "-s 32 INtri.3ds INnodir/out.png", 1, 0, 0, "cannot write"},
        CliCase{"thumbnail_size_zero", "-s 0 INtri.3ds OUT", 2, 0, 0, "-s: '0' is not a size from 1 to 8192"},
        CliCase{"thumbnail_size_text", "-s abc INtri.3ds OUT", 2, 0, 0, "-s: 'abc' is not a size"},
        CliCase{"size_without_height", "model INtri.3ds OUT --size 80", 2, 0, 0, "--size: '80' is not WIDTHxHEIGHT"},
        CliCase{"size_too_large", "model INtri.3ds OUT --size 9000x10", 2, 0, 0, "--size: '9000x10' is not"},
        CliCase{"yaw_not_a_number", "model INtri.3ds OUT --yaw left", 2, 0, 0,
                "3ds-snapshot: --yaw: 'left' is not a number (see '3ds-snapshot model --help')"},
        CliCase{"yaw_without_value", "model INtri.3ds OUT --yaw", 2, 0, 0, "--yaw needs a value"},
        CliCase{"background_unknown", "-s 32 --background mauve INtri.3ds OUT", 2, 0, 0,
                "--background: 'mauve' is not a colour name or #rrggbb"},
        CliCase{"unknown_option", "model --fast INtri.3ds OUT", 2, 0, 0, "unknown option '--fast'"},
        CliCase{"dash_name_without_double_dash", "-s 32 -dash.3ds OUT", 2, 0, 0, "unknown option '-dash.3ds'"},
        CliCase{"output_missing", "model INtri.3ds", 2, 0, 0, "model needs an OUTPUT after"},
        CliCase{"thumbnail_output_missing", "-s 32 INtri.3ds", 2, 0, 0, "-s needs an OUTPUT after"},
        CliCase{"too_many_files", "-s 32 INtri.3ds OUT INempty.3ds", 2, 0, 0, "for more files use --out-dir DIR"},
        CliCase{"jobs_without_out_dir", "-s 32 -j 2 INtri.3ds OUT", 2, 0, 0, "-j works with --out-dir"},
        CliCase{"jobs_zero", "-s 32 -j 0 --out-dir INpics INtri.3ds", 2, 0, 0, "-j: '0' is not a job count"},
        CliCase{"out_dir_without_files", "-s 32 --out-dir INpics", 2, 0, 0, "-s --out-dir needs at least one FILE"},
        CliCase{"scene_without_frame", "scene OUT", 2, 0, 0, "scene needs --frame N"},
        CliCase{"scene_negative_frame", "scene --frame -1 OUT", 2, 0, 0,
                "--frame: '-1' is not a whole number from 0 to 100000000"},
        CliCase{"scene_with_yaw", "scene --frame 0 --yaw 3 OUT", 2, 0, 0, "--yaw is not an option of scene"},
        CliCase{"model_at_frame", "model --at 5.5 INanim.3ds OUT", 0, 512, 512, ""},
        CliCase{"model_through_camera", "model --camera Cam --at 10 INanim.3ds OUT", 0, 512, 512, ""},
        CliCase{"model_at_without_keyframer", "model --at 2 INtri.3ds OUT", 0, 512, 512, "has no keyframer"},
        CliCase{"model_unknown_camera", "model --camera Nope INanim.3ds OUT", 1, 0, 0,
                "anim.3ds has no camera named Nope (its cameras: Cam)"},
        CliCase{"model_at_negative", "model --at -1 INanim.3ds OUT", 2, 0, 0, "--at: '-1' is not a frame from 0 on"},
        CliCase{"thumbnail_at", "-s 32 --at 3 INanim.3ds OUT", 2, 0, 0, "--at is not an option of -s"},
        CliCase{"no_command", "", 2, 0, 0, "no command given (see '3ds-snapshot --help')"},
        CliCase{"unknown_command", "draw OUT", 2, 0, 0, "unknown command 'draw'"}),
    [](const testing::TestParamInfo<CliCase>& p) { return std::string(p.param.name); });

// The scene's pictures: frames differ where the node moves; at the current frame a file
// whose nodes give back their stored meshes draws exactly the plain model picture.
TEST(ScenePictures, FramesMoveTheInstancesAndTheCurrentFrameIsTheStoredModel) {
    TestDir dir;
    writeFixtures(dir);
    // Draws one picture and returns the bytes of its PNG file. Each call needs a name of its own,
    // so that a failed run cannot hand back the file of an earlier one.
    auto picture = [&](const std::string& args, const std::string& name) {
        EXPECT_EQ(runSnapshot(dir, args + " " + dir.file(name)), 0) << args << readFile(dir.file("stderr"));
        return readFile(dir.file(name));
    };
    // Whole files are compared, not pixels: the two ways of drawing must lead to the same bytes,
    // from a node that leaves the mesh where it is stored.
    const std::string plain = picture("model --size 64x64 " + dir.file("still.3ds"), "plain.png");
    const std::string atCurrent = picture("model --size 64x64 --at 0 " + dir.file("still.3ds"), "at0.png");
    EXPECT_EQ(plain, atCurrent);
    // Only the frame differs between these two runs, so a difference must come from the node,
    // which stands at x = 0 in the first and at x = 2 in the second.
    const std::string start = picture("model --size 64x64 --at 0 " + dir.file("anim.3ds"), "a0.png");
    const std::string end = picture("model --size 64x64 --at 10 " + dir.file("anim.3ds"), "a10.png");
    EXPECT_NE(start, end);
    EXPECT_NE(start, picture("model --size 64x64 --camera Cam " + dir.file("anim.3ds"), "cam.png"));
}

// The parameter is the number of jobs given to -j; the results must be the same for one as for
// several.
class Batch : public testing::TestWithParam<int> {};

// One process draws every file; the bad ones are reported and skipped, the good ones come
// out as they would alone, and the exit status tells that something failed.
TEST_P(Batch, ReportsAndSkipsTheBadFiles) {
    TestDir dir;
    writeFixtures(dir);
    const std::string jobs = std::to_string(GetParam());
    // The reference: the triangle drawn alone at the size that the batch uses.
    ASSERT_EQ(runSnapshot(dir, "-s 48 tri.3ds single.png"), 0);
    // Four of the six inputs are bad, and the status is 1 even though two pictures are written.
    // The bare -- is needed for -dash.3ds to be read as a file and not as an option.
    EXPECT_EQ(runSnapshot(dir, "-s 48 -j " + jobs + " --out-dir pics text.3ds tri.3ds none.3ds sub pipe.3ds -- -dash.3ds"), 1);
    const std::string errors = readFile(dir.file("stderr"));
    // Each line is looked for anywhere in the output, so the order in which the jobs report does
    // not matter. The line ends are part of the search, so nothing may follow the message.
    for (const char* line : {"3ds-snapshot: text.3ds: not a 3DS file\n",
                             "3ds-snapshot: none.3ds: cannot be opened: No such file or directory\n",
                             "3ds-snapshot: sub: is a directory, not a regular file\n",
                             "3ds-snapshot: pipe.3ds: is a named pipe, not a regular file\n",
                             "3ds-snapshot: 4 of 6 files failed\n"}) {
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
    }
    EXPECT_EQ(errors.find('\r'), std::string::npos) << "no progress line when standard error is a file";
    // Read with four channels, so the comparison covers alpha as well as colour.
    RgbaImage single;
    RgbaImage batch;
    std::string error;
    ASSERT_TRUE(readRgbaPng(dir.file("single.png"), single, error)) << error;
    // A picture in the output folder takes the name of its input with .png in place of .3ds. Both
    // inputs hold the same triangle, so one reference serves for both.
    for (const char* name : {"pics/tri.png", "pics/-dash.png"}) {
        ASSERT_TRUE(readRgbaPng(dir.file(name), batch, error)) << name << ": " << error;
        EXPECT_EQ(batch.width, 48);
        EXPECT_TRUE(batch.rgba == single.rgba) << name;
    }
    // A skipped file must not leave even an empty picture under its name.
    EXPECT_FALSE(std::ifstream(dir.file("pics/text.png")).good());
    // The same file name from two folders gives two pictures.
    ASSERT_EQ(mkdir(dir.file("other").c_str(), 0755), 0);
    // The move gives a second file with the base name tri, this time with its extension in
    // capitals. It comes after the first batch because that one still needs -dash.3ds.
    ASSERT_EQ(std::rename(dir.file("-dash.3ds").c_str(), dir.file("other/tri.3DS").c_str()), 0);
    // Both inputs would become tri.png; the second is written as tri-2.png, so neither replaces
    // the other, and the status is 0 as both succeed.
    EXPECT_EQ(runSnapshot(dir, "-s 16 -j " + jobs + " --out-dir again tri.3ds other/tri.3DS"), 0);
    EXPECT_TRUE(readRgbaPng(dir.file("again/tri.png"), batch, error)) << error;
    EXPECT_TRUE(readRgbaPng(dir.file("again/tri-2.png"), batch, error)) << error;
}

// One job and three jobs, with tests named j1 and j3. Three is fewer than the six files of the
// first batch, so jobs have to take more than one file between them.
INSTANTIATE_TEST_SUITE_P(Jobs, Batch, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& p) { return "j" + std::to_string(p.param); });

}  // namespace
