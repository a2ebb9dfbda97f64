// SPDX-License-Identifier: MIT
// The texture fuzzers' check over the inputs they once failed on (fuzz/regressions/texture):
// each is refused with a reason or decodes to a whole image, in every build.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "texture_checks/texture_target.h"

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c = 0;
        while ((c = std::fgetc(f)) != EOF) {
            bytes.push_back(static_cast<uint8_t>(c));
        }
        std::fclose(f);
    }
    return bytes;
}

TEST(TextureRegressions, EachPassesTheFuzzCheck) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(V3DS_TEXTURE_REGRESSIONS)) {
        const std::vector<uint8_t> bytes = readAll(entry.path().string());
        ++files;
        const char* texture = textureProblem(bytes.data(), bytes.size());
        EXPECT_EQ(texture, nullptr) << entry.path() << ": " << texture;
        const char* sgi = sgiProblem(bytes.data(), bytes.size());
        EXPECT_EQ(sgi, nullptr) << entry.path() << ": " << sgi;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
