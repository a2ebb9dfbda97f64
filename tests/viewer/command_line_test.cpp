// SPDX-License-Identifier: MIT
// Sorting the viewer's arguments: which mode, which files, what goes to GLUT.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewer_files_core/command_line.h"

namespace {

// Runs the argument parser over a table of command lines and compares the result with what each
// row expects. The test puts the program name in front of a row's arguments, builds a
// null-terminated argv and passes in two arrays for the file and GLUT lists. The mode is compared
// for every row, the message only for Usage, and the remaining fields only for Samples and Files,
// so those columns count for nothing in Help, Version and Usage rows. The up axis and crease angle
// have defaults, so a row gives them only when it expects something else.
struct LineCase {
    // Becomes the last part of the test's name through the generator at the end of the table, so
    // it must be unique and hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;  // after the program name
    ViewerMode mode;
    std::vector<std::string> files;
    std::vector<std::string> glut;  // after the program name
    bool quiet;
    const char* error;  // part of the message, for Usage
    UpAxis up = DEFAULT_UP_AXIS;
    float crease = DEFAULT_CREASE_DEGREES;
};

class CommandLineSorting : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineSorting, SortsEveryArgument) {
    const LineCase& c = GetParam();
    std::vector<std::string> storage = {"3ds-viewer"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    // These pointers lead into the strings of storage, so storage must be complete first; a later
    // insertion could move the strings and leave argv dangling.
    std::vector<char*> argv;
    for (std::string& s : storage) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    // Room for every argument, the program name included, plus a closing null. The non-null filler
    // keeps an entry nobody wrote from passing the null checks below.
    std::vector<const char*> files(storage.size() + 1, "unset");
    std::vector<const char*> glut(storage.size() + 1, "unset");
    CommandLine line;
    parseCommandLine(argc, argv.data(), files.data(), glut.data(), line);
    EXPECT_EQ(line.mode, c.mode);
    if (c.mode == ViewerMode::Usage) {
        EXPECT_NE(std::string(line.error).find(c.error), std::string::npos) << line.error;
    }
    if (c.mode != ViewerMode::Samples && c.mode != ViewerMode::Files) {
        return;
    }
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.up, c.up);
    EXPECT_FLOAT_EQ(line.creaseDegrees, c.crease);
    ASSERT_EQ(line.fileCount, static_cast<int>(c.files.size()));
    for (size_t i = 0; i < c.files.size(); ++i) {
        // The expected side is a std::string, so this compares the text and not the addresses.
        EXPECT_EQ(line.files[i], c.files[i]);
    }
    EXPECT_EQ(line.files[line.fileCount], nullptr);
    // The program name stays at the front of the GLUT list, hence the extra one: "-display :3
    // -sync" gives a count of 4, with the null at index 4.
    ASSERT_EQ(line.glutArgCount, static_cast<int>(c.glut.size()) + 1);
    EXPECT_STREQ(line.glutArgs[0], "3ds-viewer");
    for (size_t i = 0; i < c.glut.size(); ++i) {
        EXPECT_EQ(line.glutArgs[i + 1], c.glut[i]);
    }
    EXPECT_EQ(line.glutArgs[line.glutArgCount], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSorting,
    ::testing::Values(
        LineCase{"nothing", {}, ViewerMode::Samples, {}, {}, false, ""},
        LineCase{"glut_options_only", {"-display", ":3", "-sync"}, ViewerMode::Samples, {}, {"-display", ":3", "-sync"}, false, ""},
        LineCase{"files_and_glut", {"a.3ds", "-geometry", "300x200", "b.3ds"}, ViewerMode::Files, {"a.3ds", "b.3ds"},
                 {"-geometry", "300x200"}, false, ""},
        LineCase{"quiet", {"-q", "a.3ds"}, ViewerMode::Files, {"a.3ds"}, {}, true, ""},
        LineCase{"dash_dash_then_dash_file", {"--quiet", "--", "-odd.3ds", "--help"}, ViewerMode::Files,
                 {"-odd.3ds", "--help"}, {}, true, ""},
        LineCase{"lone_dash_is_a_file", {"-"}, ViewerMode::Files, {"-"}, {}, false, ""},
        LineCase{"help_wins", {"a.3ds", "--help"}, ViewerMode::Help, {}, {}, false, ""},
        LineCase{"version", {"--version"}, ViewerMode::Version, {}, {}, false, ""},
        LineCase{"unknown_option", {"--fast", "a.3ds"}, ViewerMode::Usage, {}, {}, false, "unknown option --fast"},
        LineCase{"glut_value_missing", {"a.3ds", "-display"}, ViewerMode::Usage, {}, {}, false, "-display needs a value"},
        LineCase{"option_without_file", {"--quiet"}, ViewerMode::Usage, {}, {}, false, "no model file"},
        LineCase{"up_y", {"--up", "y", "a.3ds"}, ViewerMode::Files, {"a.3ds"}, {}, false, "", UpAxis::Y},
        LineCase{"up_equals_upper_case", {"--up=Z", "a.3ds"}, ViewerMode::Files, {"a.3ds"}, {}, false, "", UpAxis::Z},
        LineCase{"crease", {"a.3ds", "--crease", "30"}, ViewerMode::Files, {"a.3ds"}, {}, false, "", DEFAULT_UP_AXIS,
                 30.0f},
        LineCase{"crease_equals_zero", {"--crease=0", "a.3ds"}, ViewerMode::Files, {"a.3ds"}, {}, false, "",
                 DEFAULT_UP_AXIS, 0.0f},
        LineCase{"up_not_an_axis", {"--up", "x", "a.3ds"}, ViewerMode::Usage, {}, {}, false, "--up: 'x' is not z or y"},
        LineCase{"crease_past_180", {"--crease", "200", "a.3ds"}, ViewerMode::Usage, {}, {}, false,
                 "not an angle from 0 to 180"},
        LineCase{"crease_not_a_number", {"--crease=wide", "a.3ds"}, ViewerMode::Usage, {}, {}, false, "not an angle"},
        LineCase{"crease_value_missing", {"a.3ds", "--crease"}, ViewerMode::Usage, {}, {}, false,
                 "--crease needs a value"},
        LineCase{"up_without_file", {"--up", "y"}, ViewerMode::Usage, {}, {}, false, "no model file"}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

}  // namespace
