// SPDX-License-Identifier: MIT
// Hostile files through every command: status 0 or 1, never a crash (the sanitizer build
// turns any bad access into a failed run), and output of the command's form.
#include "fixtures.h"
#include "json_value.h"
#include "tool_runner.h"

namespace {

void expectWellFormed(const std::string& command, const ToolRun& r) {
    EXPECT_TRUE(r.status == 0 || r.status == 1) << command << " exited with " << r.status << "\n" << r.err;
    if (command == "json") {
        JsonValue doc;
        std::string error;
        EXPECT_TRUE(parseJson(r.out, doc, error)) << error;
    } else if (command == "tree") {
        EXPECT_EQ(r.out.rfind("    offset  id          length  chunk\n", 0), 0u);
        EXPECT_EQ(r.out.back(), '\n');
    } else if (command == "summary") {
        std::vector<std::string> lines = splitLines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("File ended early: ", 0), 0u);
    }
}

TEST_F(InspectTest, EveryCommandSurvivesHostileFiles) {
    for (const NamedFile& f : hostileFiles()) {
        writeFile("h.3ds", f.bytes);
        for (const char* command : {"log", "json", "tree", "summary"}) {
            SCOPED_TRACE(f.name + " / " + command);
            expectWellFormed(command, run({command, "h.3ds"}));
        }
    }
}

// Every prefix of a whole scene, so that the file ends once inside each field and header.
TEST_F(InspectTest, EveryTruncationOfASceneIsListedAndWritten) {
    const std::vector<uint8_t> scene = writeScene(sampleScene());
    for (size_t size = 0; size < scene.size(); ++size) {
        writeFile("cut.3ds", std::vector<uint8_t>(scene.begin(), scene.begin() + static_cast<long>(size)));
        for (const char* command : {"tree", "json"}) {
            SCOPED_TRACE(std::string(command) + " of the first " + std::to_string(size) + " bytes");
            expectWellFormed(command, run({command, "cut.3ds"}));
        }
    }
}

}  // namespace
