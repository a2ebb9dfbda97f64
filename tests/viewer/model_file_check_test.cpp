// SPDX-License-Identifier: MIT
// The quick look before an import: what opens and begins with PRIMARY passes, the rest is
// named with its reason, and nothing blocks (a named pipe with no writer would block an open).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer_files_core/model_file_check.h"

namespace {

struct CheckCase {
    const char* name;
    std::vector<unsigned char> bytes;  // written to the file, unless `kind` says otherwise
    const char* kind;                  // "file", "missing", "directory" or "fifo"
    bool passes;
    const char* reason;  // part of the message when it fails
};

class ModelFileCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "v3ds-check.XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        dir_ = made;
    }
    void TearDown() override {
        std::remove(path().c_str());
        rmdir(path().c_str());
        rmdir(dir_.c_str());
    }
    std::string path() const { return dir_ + "/model.3ds"; }

    std::string dir_;
};

TEST_P(ModelFileCheck, PassesOnlyWhatCanBeImported) {
    const CheckCase& c = GetParam();
    const std::string kind = c.kind;
    if (kind == "file") {
        FILE* f = std::fopen(path().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty()) {  // an empty vector's data() may be null, which fwrite must not get
            ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        }
        std::fclose(f);
    } else if (kind == "directory") {
        ASSERT_EQ(mkdir(path().c_str(), 0700), 0);
    } else if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
    }
    char why[256] = "unset";
    EXPECT_EQ(checkModelFile(path().c_str(), why, sizeof why), c.passes);
    if (!c.passes) {
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelFileCheck,
    ::testing::Values(CheckCase{"primary", {0x4D, 0x4D, 6, 0, 0, 0}, "file", true, ""},
                      CheckCase{"other_chunk_first", {0x3D, 0x3D, 6, 0, 0, 0}, "file", false, "not a 3DS file"},
                      CheckCase{"shorter_than_a_header", {0x4D, 0x4D, 6}, "file", false, "not a 3DS file"},
                      CheckCase{"empty", {}, "file", false, "not a 3DS file"},
                      CheckCase{"missing", {}, "missing", false, "No such file"},
                      CheckCase{"directory", {}, "directory", false, "is a directory"},
                      CheckCase{"named_pipe", {}, "fifo", false, "not a regular file"}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

}  // namespace
