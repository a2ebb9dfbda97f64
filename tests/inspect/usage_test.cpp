// SPDX-License-Identifier: MIT
// Command line: help for the tool and for each command, and usage errors (status 2).
#include "tool_runner.h"
#include "v3ds_version.h"

namespace {

// Checks the command line by itself: help, the version, usage errors and the "--" marker. Help and
// usage errors are tables of arguments with the expected text, each run through one parameterised
// test that starts the real tool. The statuses tell the outcomes apart: 0 for help and version, 2
// for a wrong command line, and 1 when the line is right but the file cannot be opened.
struct HelpCase {
    const char* name;
    std::vector<std::string> args;
    const char* firstLine;
};

// googletest finds this through the argument's type, so it must stay in the same namespace as
// HelpCase; a failure then shows the case name.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// InspectTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HelpTest : public InspectTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, PrintsHelpOnStdoutAndSucceeds) {
    ToolRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = splitLines(r.out);
    // Guards both lines[0] and back(), neither of which may be used on empty output.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], GetParam().firstLine);
    EXPECT_EQ(r.out.back(), '\n');
}

const char* const TOOL = "Usage: 3ds-inspect COMMAND FILE";

// The name of each row becomes part of the test name, so it must be unique and made of letters,
// digits or underscores. The summary row names a file that does not exist, which shows that help
// is given before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Inspect, HelpTest,
    ::testing::Values(HelpCase{"long", {"--help"}, TOOL}, HelpCase{"short", {"-h"}, TOOL},
                      HelpCase{"help", {"help"}, TOOL},
                      HelpCase{"helpLog", {"help", "log"}, "Usage: 3ds-inspect log FILE"},
                      HelpCase{"jsonLong", {"json", "--help"}, "Usage: 3ds-inspect json FILE"},
                      HelpCase{"treeShort", {"tree", "-h"}, "Usage: 3ds-inspect tree FILE"},
                      HelpCase{"summaryHelpAfterFile", {"summary", "missing.3ds", "--help"},
                               "Usage: 3ds-inspect summary FILE"}),
    [](const auto& row) { return std::string(row.param.name); });

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageErrorTest : public InspectTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, OneLineOnStderrAndStatus2) {
    ToolRun r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Compares all of stderr, so a second line or a missing line break fails as well.
    EXPECT_EQ(r.err, std::string(GetParam().message) + "\n");
}

// The hint follows the command: once a known one has been read it points to that command's help,
// otherwise, and for `help` itself, to the tool's.
INSTANTIATE_TEST_SUITE_P(
    Inspect, UsageErrorTest,
    ::testing::Values(
        UsageCase{"noCommand", {}, "3ds-inspect: missing command (try '3ds-inspect --help')"},
        UsageCase{"unknownCommand", {"dump", "a.3ds"}, "3ds-inspect: unknown command: dump (try '3ds-inspect --help')"},
        UsageCase{"unknownToolOption", {"--verbose"}, "3ds-inspect: unknown option: --verbose (try '3ds-inspect --help')"},
        UsageCase{"missingFile", {"json"}, "3ds-inspect: missing FILE (try '3ds-inspect json --help')"},
        UsageCase{"twoFiles", {"tree", "a.3ds", "b.3ds"}, "3ds-inspect: too many arguments (try '3ds-inspect tree --help')"},
        UsageCase{"unknownCommandOption", {"summary", "-x", "a.3ds"},
                  "3ds-inspect: unknown option: -x (try '3ds-inspect summary --help')"},
        UsageCase{"helpOfUnknown", {"help", "dump"}, "3ds-inspect: help: unknown command: dump (try '3ds-inspect --help')"},
        UsageCase{"helpTooMany", {"help", "log", "json"}, "3ds-inspect: help: too many arguments (try '3ds-inspect --help')"}),
    [](const auto& row) { return std::string(row.param.name); });

// "--" ends the options, so a file whose name starts with '-' can be named.
TEST_F(InspectTest, DoubleDashEndsOptions) {
    ToolRun r = run({"tree", "--", "-x.3ds"});
    // Status 1, not 2, shows that "-x.3ds" was taken as a file name and failed only on opening.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "3ds-inspect: -x.3ds: cannot open the file\n");
}

// The version is the project's, in the "NAME VERSION" line that help2man reads.
TEST_F(InspectTest, VersionPrintsTheProjectVersion) {
    ToolRun r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Built from the header's constants, so a new version number needs no change here; stdout must
    // hold just these two lines.
    EXPECT_EQ(r.out, std::string("3ds-inspect ") + V3DS_VERSION + "\n" + V3DS_LICENCE_LINE + "\n");
}

}  // namespace
