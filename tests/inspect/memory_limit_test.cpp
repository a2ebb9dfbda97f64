// SPDX-License-Identifier: MIT
// The inspector's memory budget: the default leaves ordinary files alone and stops a file
// of empty object chunks; --memory-limit replaces it (0: none) and must be a byte count.
#include "writers3ds/chunk_writer.h"
#include "fixtures.h"
#include "import3ds/chunk_ids.h"
#include "tool_runner.h"

using namespace import3ds;

namespace {

// Empty NAMED_OBJECT chunks: 6 bytes each in the file, a 304-byte record each in the model.
std::vector<uint8_t> emptyObjects(int count) {
    ChunkWriter w;
    w.begin(PRIMARY);
    w.begin(EDITOR_BLOCK);
    for (int i = 0; i < count; ++i) w.chunk(NAMED_OBJECT);
    w.end();
    w.end();
    return w.data();
}

std::string importLine(const ToolRun& r) {
    for (const std::string& line : splitLines(r.out))
        if (line.rfind("Import: ", 0) == 0) return line;
    return "";
}

TEST_F(InspectTest, MemoryLimitStopsAmplifyingFilesOnly) {
    writeFile("scene.3ds", writeScene(sampleScene()));
    writeFile("empty.3ds", emptyObjects(200000));
    const std::string stopped = "Import: failed, the model passes the memory limit (see --memory-limit)";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {{"summary", "scene.3ds"}, 0, "Import: complete"},
        {{"summary", "empty.3ds", "--memory-limit", "1000000"}, 1, stopped},
        {{"summary", "empty.3ds", "--memory-limit", "0"}, 0, "Import: complete"},
        {{"summary", "scene.3ds", "--memory-limit", "64"}, 1, stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + (c.args.size() > 3 ? " limit " + c.args[3] : " default"));
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(importLine(r), c.line);
    }
    // 1,000,000 of them (6 MB): the default budget, 64 MiB + 64 x 6 MB capped at 256 MiB,
    // stops the list's doubling long before its last.
    writeFile("million.3ds", emptyObjects(1000000));
    EXPECT_EQ(importLine(run({"summary", "million.3ds"})), stopped);
    const ToolRun log = run({"log", "empty.3ds", "--memory-limit", "4096"});
    EXPECT_EQ(log.status, 1);
    EXPECT_NE(log.out.find("The import of empty.3ds reached its memory limit of 4096 bytes: the model holds what "
                           "was read before.\n"),
              std::string::npos);
}

TEST_F(InspectTest, MemoryLimitNeedsAByteCount) {
    for (const char* bad : {"", "-1", "12k", "99999999999999999999"}) {
        const ToolRun r = run({"json", "a.3ds", "--memory-limit", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err, "3ds-inspect: --memory-limit needs a byte count (try '3ds-inspect json --help')\n") << bad;
    }
    EXPECT_EQ(run({"json", "a.3ds", "--memory-limit"}).status, 2);
}

}  // namespace
