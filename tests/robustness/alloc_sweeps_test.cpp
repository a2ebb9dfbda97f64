// SPDX-License-Identifier: MIT
// Allocation-failure sweeps: every allocation of an import (and of a bitmap decode) is
// refused in turn, once or from then on, through the counting hook (alloc_hook.h). Each
// refusal must end as an ordinary failure: no exception leaves the library (the calls run
// in noexcept functions, so one that escapes ends this binary), the import (loadBytes) fails
// with one line about memory, the model passes the fuzzers' checks (safe to draw, arrays
// as long as their counts), and every block made is released (counted here; the leak
// checker watches too in the sanitizer build). A refusal that a fallback absorbs passes
// only if the import's result, status, model and messages are those of the whole import.
// The memory limit is swept the same way.
//
// Inputs: the fuzz seeds, the sample models and the s3d-data files; the bitmap seeds by
// bytes and by name. An import of N allocations is swept at every n when N <= 300 (every
// input here: the largest, bed29.3ds, makes 44); above that at n = 1..100, at the last 100
// and at 200 spread between, which keeps a larger file within a second in the sanitizer
// build and still reaches the list growths of the walk and the passes after it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_hook/alloc_hook.h"
#include "bitmap3ds/bitmap_loader.h"
#include "fuzz_checks/fuzz_checks.h"
#include "import3ds/model.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"
#include "test_support/seed_corpus.h"
#include "sweep_support.h"
#include "test_support/whole_file.h"

using namespace import3ds;

namespace {

using allochook::Refuse;

const char* const OUT_OF_MEMORY = "ran out of memory: the model holds what was read before.\n";
const char* const AT_LIMIT = "reached its memory limit of ";

struct InputFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The bytes as a file that the bitmap loader can open by name: an in-memory file, named through /proc.
class MemoryFile {
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : fd_(memfd_create("alloc-sweep", MFD_CLOEXEC)) {
        if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
            path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

struct ImportRun {
    bool returned = false;
    ImportStatus status = ImportStatus::Complete;
    uint64_t allocations = 0;
    uint64_t refusals = 0;
    int64_t liveBlocks = 0;
    uint64_t modelBytes = 0;  // what the model held at the end: arrays and list blocks
    uint32_t checksum = 0;
    int32_t objects = 0;
    const char* problem = nullptr;
    std::string log;
};

uint64_t modelBytes(const Model& model) {
    uint64_t bytes = model.objects.capacity() * sizeof(MeshObject) + model.materials.capacity() * sizeof(Material);
    for (const MeshObject& o : model.objects) {
        bytes += (o.positions ? 12u : 0u) * static_cast<uint64_t>(o.vertexCount);
        bytes += (o.normals ? 12u : 0u) * static_cast<uint64_t>(o.vertexCount);
        bytes += (o.faces ? 12u : 0u) * static_cast<uint64_t>(o.faceCount);
        bytes += (o.texCoords ? 8u : 0u) * static_cast<uint64_t>(o.texCoordCount);
    }
    return bytes;
}

// One import under the hook. noexcept: an exception that leaves importFile ends the binary.
ImportRun importUnder(const std::vector<uint8_t>& bytes, uint64_t failAt, Refuse mode, uint64_t limit) noexcept {
    const size_t fileSize = bytes.size();
    ImportRun run;
    char* text = nullptr;
    size_t textSize = 0;
    FILE* log = open_memstream(&text, &textSize);
    allochook::arm(failAt, mode);
    {
        LoadOptions options;
        options.log = log;
        options.memoryLimit = limit;
        LoadResult result = loadBytes(bytes.data(), bytes.size(), options);
        Model model = result.release();
        run.returned = result.ok();
        run.status = result.status();
        run.allocations = allochook::allocations();
        run.refusals = allochook::refusals();
        run.modelBytes = modelBytes(model);
        run.objects = model.objectCount;
        run.problem = checkImportedModel(model, fileSize, result.endedEarly(), run.checksum);
        freeModelArrays(model);
    }
    run.liveBlocks = allochook::liveBlocks();
    allochook::disarm();
    std::fclose(log);
    run.log.assign(text, textSize);
    std::free(text);
    return run;
}

size_t occurrences(const std::string& text, const char* what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The allocation numbers to refuse in an import that makes `total` allocations.
std::vector<uint64_t> refusalPoints(uint64_t total) {
    std::vector<uint64_t> points;
    if (total <= 300) {
        for (uint64_t n = 1; n <= total; ++n) points.push_back(n);
        return points;
    }
    for (uint64_t n = 1; n <= 100; ++n) points.push_back(n);
    for (uint64_t i = 1; i <= 200; ++i) points.push_back(100 + (total - 200) * i / 201);
    for (uint64_t n = total - 99; n <= total; ++n) points.push_back(n);
    return points;
}

std::vector<InputFile> modelInputs() {
    std::vector<InputFile> inputs;
    for (const SeedFile& seed : importSeeds()) inputs.push_back({seed.name, seed.bytes});
    const char* env = std::getenv("V3DS_REAL_WORLD_3DS");
    for (const char* dir : {V3DS_SAMPLES_DIR, env && *env ? env : V3DS_REAL_WORLD_3DS_DIR})
        for (const std::string& path : filesWithSuffix(dir, ".3ds")) {
            std::vector<uint8_t> bytes;
            if (readWholeFile(path, bytes)) inputs.push_back({path, bytes});
        }
    return inputs;
}

const std::vector<InputFile>& models() {
    static const std::vector<InputFile> inputs = modelInputs();
    return inputs;
}

std::string modeName(const ::testing::TestParamInfo<Refuse>& info) {
    return info.param == Refuse::Once ? "Once" : "FromThenOn";
}

class RefusedImportAllocation : public ::testing::TestWithParam<Refuse> {};

TEST_P(RefusedImportAllocation, EndsTheImportWithAMessageAndASafeModel) {
    uint64_t cases = 0;
    for (const InputFile& input : models()) {
        const ImportRun whole = importUnder(input.bytes, 0, GetParam(), 0);
        ASSERT_EQ(whole.liveBlocks, 0) << input.name << ": the import leaks";
        for (uint64_t n : refusalPoints(whole.allocations)) {
            const ImportRun run = importUnder(input.bytes, n, GetParam(), 0);
            const std::string what = input.name + ", allocation " + std::to_string(n) + " of " +
                                     std::to_string(whole.allocations) + " refused";
            ++cases;
            ASSERT_GE(run.refusals, 1u) << what;
            EXPECT_EQ(run.problem, nullptr) << what << ": " << run.problem;
            EXPECT_EQ(run.liveBlocks, 0) << what << ": blocks left";
            // A refusal that a fallback absorbs must leave the import exactly as it was.
            if (run.returned == whole.returned && run.status == whole.status && run.checksum == whole.checksum &&
                run.log == whole.log)
                continue;
            EXPECT_FALSE(run.returned) << what;
            // A file that ends inside a chunk keeps that status when the end came first.
            EXPECT_TRUE(run.status == ImportStatus::MemoryLimit ||
                        (whole.status == ImportStatus::EndedEarly && run.status == ImportStatus::EndedEarly))
                << what;
            EXPECT_EQ(occurrences(run.log, OUT_OF_MEMORY), 1u) << what << "; log:\n" << run.log;
        }
    }
    RecordProperty("cases", static_cast<int>(cases));
}

INSTANTIATE_TEST_SUITE_P(Hook, RefusedImportAllocation, ::testing::Values(Refuse::Once, Refuse::FromThenOn),
                         modeName);

// Limits from 0 bytes to the whole need, as fractions of what the model holds unlimited.
TEST(MemoryLimit, StopsBeforeTheModelPassesIt) {
    for (const InputFile& input : models()) {
        const ImportRun whole = importUnder(input.bytes, 0, Refuse::Once, 0);
        if (whole.status != ImportStatus::Complete) continue;
        for (uint64_t eighths = 0; eighths <= 8; ++eighths) {
            const uint64_t limit = 1 + whole.modelBytes * eighths / 8;
            const ImportRun run = importUnder(input.bytes, 0, Refuse::Once, limit);
            const std::string what = input.name + " under a limit of " + std::to_string(limit) + " bytes";
            EXPECT_LE(run.modelBytes, limit) << what;
            EXPECT_EQ(run.problem, nullptr) << what << ": " << run.problem;
            EXPECT_EQ(run.liveBlocks, 0) << what;
            if (run.status == ImportStatus::Complete) {
                EXPECT_TRUE(run.returned) << what;
                EXPECT_EQ(run.checksum, whole.checksum) << what << ": a complete import differs";
                EXPECT_EQ(run.log, whole.log) << what;
            } else {
                EXPECT_EQ(run.status, ImportStatus::MemoryLimit) << what;
                EXPECT_FALSE(run.returned) << what;
                EXPECT_LE(run.objects, whole.objects) << what;
                EXPECT_EQ(occurrences(run.log, AT_LIMIT), 1u) << what << "; log:\n" << run.log;
            }
        }
        // The limit keeps the arrays and the list blocks with both blocks of a growing list,
        // so twice the final need is always enough.
        const ImportRun ample = importUnder(input.bytes, 0, Refuse::Once, 2 * whole.modelBytes + 1);
        EXPECT_EQ(ample.status, ImportStatus::Complete) << input.name;
    }
}

// The BMP loader by bytes and by name: a refused block gives null and leaks nothing.
BitmapOutcome decodeUnder(const InputFile& input, const std::string& path, uint64_t failAt, Refuse mode,
                          uint64_t& allocations, int64_t& live) noexcept {
    allochook::arm(failAt, mode);
    BitmapOutcome out = path.empty() ? decodeAndCheck(input.bytes.data(), input.bytes.size())
                                     : checkBitmapRecord(auxDIBImageLoadA(path.c_str()));
    allocations = allochook::allocations();
    live = allochook::liveBlocks();
    allochook::disarm();
    return out;
}

class RefusedBitmapAllocation : public ::testing::TestWithParam<Refuse> {};

TEST_P(RefusedBitmapAllocation, GivesNoBitmapAndLeaksNothing) {
    int cases = 0;
    for (const SeedFile& seed : bitmapSeeds()) {
        const InputFile input{seed.name, seed.bytes};
        MemoryFile file(seed.bytes);
        for (const std::string& path : {std::string(), file.path()}) {
            uint64_t total = 0;
            int64_t live = 0;
            decodeUnder(input, path, 0, GetParam(), total, live);
            EXPECT_EQ(live, 0) << seed.name;
            for (uint64_t n = 1; n <= total; ++n) {
                uint64_t made = 0;
                const BitmapOutcome out = decodeUnder(input, path, n, GetParam(), made, live);
                const std::string what = seed.name + (path.empty() ? " (bytes)" : " (by name)") + ", allocation " +
                                         std::to_string(n) + " of " + std::to_string(total) + " refused";
                ++cases;
                EXPECT_EQ(out.problem, nullptr) << what << ": " << out.problem;
                EXPECT_FALSE(out.decoded) << what;
                EXPECT_EQ(live, 0) << what << ": blocks left";
            }
        }
    }
    RecordProperty("cases", cases);
}

INSTANTIATE_TEST_SUITE_P(Hook, RefusedBitmapAllocation, ::testing::Values(Refuse::Once, Refuse::FromThenOn),
                         modeName);

}  // namespace
