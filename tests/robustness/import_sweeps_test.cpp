// SPDX-License-Identifier: MIT
// Sweeps of damaged 3DS files through the fuzzers' import check
// (tests/support/import_target.cpp): every file must import whole, and every truncation and
// corruption of it must end with the model's rules intact (sanitizers watch the reads in the
// sanitizer build).
//
// Model files: the real-world ones of Debian's s3d-data package (49 files, 2.6 MB), read
// where the package installs them, and the generated sample models (tools/samples). Either
// set is left out when its folder is absent; RealWorldCorpus.Installed then skips. Per file:
// the intact import, every prefix of files up to 4 KiB or 64 + 300 spread prefixes of
// larger ones, and 2000 corruptions (1000 for files over 64 KiB, 300 over 256 KiB).
// Generated fixtures: every prefix and 300 corruptions of each fuzz seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fuzz_checks/fuzz_checks.h"
#include "test_support/seed_corpus.h"
#include "sweep_support.h"
#include "test_support/whole_file.h"

using namespace import3ds;

namespace {

std::string realWorldDir() {
    const char* env = std::getenv("V3DS_REAL_WORLD_3DS");
    return env && *env ? env : V3DS_REAL_WORLD_3DS_DIR;
}

const std::vector<std::string>& realWorldFiles() {
    static const std::vector<std::string> files = filesWithSuffix(realWorldDir(), ".3ds");
    return files;
}

const std::vector<std::string>& sampleFiles() {
    static const std::vector<std::string> files = filesWithSuffix(V3DS_SAMPLES_DIR, ".3ds");
    return files;
}

uint32_t primaryLength(const std::vector<uint8_t>& file) {
    return file.size() >= 6 ? uint32_t(file[2]) | uint32_t(file[3]) << 8 | uint32_t(file[4]) << 16 |
                                  uint32_t(file[5]) << 24
                            : 0;
}

uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

int corruptionCount(size_t size) { return size > 256 * 1024 ? 300 : size > 64 * 1024 ? 1000 : 2000; }

// Every proper prefix of a file whose PRIMARY chunk reaches its end holds a chunk the file
// ends in, so the import must say false; the rules hold all the same.
int sweepTruncations(const std::vector<uint8_t>& file, const std::string& label, size_t allUpTo, size_t spread) {
    const uint32_t primary = primaryLength(file);
    int cases = 0;
    for (size_t n : truncationLengths(file.size(), allUpTo, spread)) {
        ImportCheck out = importAndCheck(file.data(), n);
        ++cases;
        EXPECT_EQ(out.problem, nullptr) << label << " cut to " << n << " bytes: " << out.problem;
        if (n < primary) {
            EXPECT_FALSE(out.imported) << label << " cut to " << n << " bytes was reported whole";
        }
    }
    return cases;
}

int sweepCorruptions(const std::vector<uint8_t>& file, const std::string& label, int count) {
    int cases = 0;
    forEachCorruption(file, chunkHeaders(file), count, seedOf(label),
                      [&](const std::vector<uint8_t>& bytes, const std::string& what) {
                          ImportCheck out = importAndCheck(bytes.data(), bytes.size());
                          ++cases;
                          EXPECT_EQ(out.problem, nullptr) << label << ", " << what << ": " << out.problem;
                      });
    return cases;
}

class ModelFile : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_TRUE(readWholeFile(GetParam(), bytes_)) << GetParam();
        ASSERT_FALSE(bytes_.empty()) << GetParam();
    }
    std::vector<uint8_t> bytes_;
};

TEST_P(ModelFile, ImportsWhole) {
    ImportCheck out = importAndCheck(bytes_.data(), bytes_.size());
    EXPECT_EQ(out.problem, nullptr) << out.problem;
    EXPECT_TRUE(out.imported);
    EXPECT_FALSE(out.endedEarly);
    EXPECT_GT(out.objects, 0);
    EXPECT_EQ(importAndCheck(bytes_.data(), bytes_.size()).checksum, out.checksum) << "a second import differs";
}

TEST_P(ModelFile, EveryTruncationEnds) { RecordProperty("truncations", sweepTruncations(bytes_, GetParam(), 4096, 300)); }

TEST_P(ModelFile, CorruptionsEnd) {
    RecordProperty("corruptions", sweepCorruptions(bytes_, GetParam(), corruptionCount(bytes_.size())));
}

std::string baseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(S3dData, ModelFile, ::testing::ValuesIn(realWorldFiles()), baseName);
INSTANTIATE_TEST_SUITE_P(Samples, ModelFile, ::testing::ValuesIn(sampleFiles()), baseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ModelFile);

TEST(RealWorldCorpus, Installed) {
    if (realWorldFiles().empty()) GTEST_SKIP() << "no 3DS files in " << realWorldDir() << " (package s3d-data)";
    ::testing::Test::RecordProperty("files", static_cast<int>(realWorldFiles().size()));
}

TEST(GeneratedFiles, EveryTruncationAndCorruptionOfTheSeedsEnds) {
    int truncations = 0, corruptions = 0;
    for (const SeedFile& seed : importSeeds()) {
        truncations += sweepTruncations(seed.bytes, seed.name, 1u << 20, 0);
        corruptions += sweepCorruptions(seed.bytes, seed.name, 300);
    }
    RecordProperty("truncations", truncations);
    RecordProperty("corruptions", corruptions);
}

}  // namespace
