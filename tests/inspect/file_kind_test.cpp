// SPDX-License-Identifier: MIT
// Every command on a name that is not a regular file: it ends at once (a named pipe without
// a writer would make an open wait for ever), with status 1 and the import's reason.
#include <sys/stat.h>

#include "tool_runner.h"

namespace {

struct KindCase {
    const char* name;
    const char* command;
    bool directory;     // a directory named x.3ds, else a named pipe
    const char* out;    // a text that standard output holds
    const char* err;    // standard error, whole
};

class InspectFileKind : public InspectTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InspectFileKind, EndsAtOnceWithTheReason) {
    const KindCase& c = GetParam();
    ASSERT_EQ(c.directory ? mkdir(pathOf("x.3ds").c_str(), 0700) : mkfifo(pathOf("x.3ds").c_str(), 0600), 0);
    const ToolRun r = run({c.command, "x.3ds"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
}

const char* const PIPE_LINE = "3ds-inspect: x.3ds: the file is a named pipe, not a regular file\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, InspectFileKind,
    ::testing::Values(
        KindCase{"log", "log", false, "Unable to read the file: x.3ds is a named pipe, not a regular file!", ""},
        KindCase{"json", "json", false, "{\"materials\":[],\"objects\":[]}", PIPE_LINE},
        KindCase{"tree", "tree", false, "", PIPE_LINE},
        KindCase{"summary", "summary", false, "Import: failed, the file is a named pipe, not a regular file\n", ""},
        KindCase{"tree_of_a_directory", "tree", true, "",
                 "3ds-inspect: x.3ds: the file is a directory, not a regular file\n"}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return std::string(row.param.name); });

}  // namespace
