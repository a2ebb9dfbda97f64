// SPDX-License-Identifier: MIT
// The owning load calls: a path, bytes in memory and an open stream give the same import;
// each failure has its status, error number and message; the result owns its model.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "import3ds/load.h"
#include "import_support.h"
#include "test_support/seed_corpus.h"

using namespace import3ds;

namespace {

static_assert(!std::is_copy_constructible<LoadResult>::value && !std::is_copy_assignable<LoadResult>::value,
              "a copied result would release the model twice");
// Results are returned by value and hand on ownership when moved; a move that cannot throw cannot
// leave the model half handed over.
static_assert(std::is_nothrow_move_constructible<LoadResult>::value &&
                  std::is_nothrow_move_assignable<LoadResult>::value,
              "results move");

// A folder of this process's own: ctest runs the tests of this binary in parallel.
const std::string& scratchDir() {
    // The lambda runs once, on the first call, and later calls return the same string. The process
    // id keeps parallel runs apart, and the slash at the end lets callers append a file name
    // directly.
    static const std::string dir = [] {
        std::string d = ::testing::TempDir() + "load_tests_" + std::to_string(getpid());
        mkdir(d.c_str(), 0700);
        return d + "/";
    }();
    return dir;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratchDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so the write is skipped; the file is still
    // created, with length zero.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// One load with its log lines.
struct Loaded {
    LoadResult result;
    std::string log;
};

// `options` is a copy, so the caller's log setting stays as it was. `load` is handed this copy and
// must use it, or its lines do not reach the log returned here.
template <typename Load>
Loaded loadLogged(LoadOptions options, Load&& load) {
    char* text = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    options.log = log;
    Loaded loaded{load(options), ""};
    // Closing flushes the stream and settles `text` and `size`; reading them earlier could miss
    // the last lines. The buffer belongs to the caller of open_memstream, hence the free below.
    std::fclose(log);
    loaded.log.assign(text, size);
    std::free(text);
    return loaded;
}

// The smallest complete model used here: one material, three vertices and one face that uses the
// material. It imports as exactly one object.
std::vector<uint8_t> triangleFile() {
    return editorFile([](ChunkWriter& w) {
        materialBlock(w, "Red");
        meshObject(w, "tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, "Red");
    });
}

// Every seed file, the well-formed and the broken, and the memory limit's two ends.
struct SameCase {
    std::string name;
    std::vector<uint8_t> bytes;
    uint64_t memoryLimit;
};

std::vector<SameCase> sameCases() {
    std::vector<SameCase> cases;
    for (const SeedFile& seed : importSeeds()) cases.push_back({seed.name, seed.bytes, 0});
    // 64 bytes are too few for this file, so the sources are also compared on an import that stops
    // at its limit. LoadFailure checks that status for the same bytes and limit.
    cases.push_back({"limited.3ds", triangleFile(), 64});
    return cases;
}

TEST(LoadSources, PathBytesAndStreamGiveTheSameImport) {
    for (const SameCase& c : sameCases()) {
        const std::string path = writeFile(c.name, c.bytes);
        LoadOptions options;
        options.memoryLimit = c.memoryLimit;
        options.keepFaceGroups = true;
        // Bytes and streams have no path of their own. Giving all three loads the same name lets
        // their messages and logs be compared as whole strings.
        options.name = path.c_str();
        Loaded fromPath = loadLogged(options, [&](const LoadOptions& o) { return load(path.c_str(), o); });
        Loaded fromBytes =
            loadLogged(options, [&](const LoadOptions& o) { return loadBytes(c.bytes.data(), c.bytes.size(), o); });
        FILE* stream = std::fopen(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        Loaded fromStream = loadLogged(options, [&](const LoadOptions& o) { return loadStream(stream, o); });
        // loadStream leaves the stream open, so the caller closes it.
        std::fclose(stream);

        // The path must appear in the log; otherwise the comparisons below could pass on logs that
        // were all empty.
        EXPECT_NE(fromPath.log.find(path), std::string::npos) << c.name;
        for (const Loaded* other : {&fromBytes, &fromStream}) {
            EXPECT_EQ(other->result.status(), fromPath.result.status()) << c.name;
            EXPECT_EQ(other->result.endedEarly(), fromPath.result.endedEarly()) << c.name;
            EXPECT_STREQ(other->result.message(), fromPath.result.message()) << c.name;
            EXPECT_EQ(other->log, fromPath.log) << c.name;
            expectSameModel(other->result.model(), fromPath.result.model());
            EXPECT_TRUE(isModelSafeToDraw(other->result.model())) << c.name;
        }
        // The import the viewer makes of the same file.
        Model viewerModel;
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.setMemoryLimit(c.memoryLimit);
        importer.setKeepFaceGroups(true);
        // The return value is left aside because broken seeds are expected to fail; the status on
        // the next line is compared instead.
        importer.importFile(viewerModel, path.c_str());
        EXPECT_EQ(importer.status(), fromPath.result.status()) << c.name;
        expectSameModel(viewerModel, fromPath.result.model());
        // No LoadResult owns this model, so its arrays are freed by hand.
        freeModelArrays(viewerModel);
        std::remove(path.c_str());
    }
}

struct FailureCase {
    const char* what;
    ImportStatus status;
    // The errno value the result must carry, or 0 where no system call failed.
    int error;
    const char* message;  // the message after "NAME: "
};

// Each name picks one way to load. The cases that need bytes share the end of the function, where
// at most one line alters the triangle file or the options; "complete" matches none of them and
// loads the file as it is.
LoadResult loadCase(const char* what) {
    const std::string w = what;
    LoadOptions options;
    options.name = "case.3ds";
    if (w == "missing") return load((scratchDir() + "missing.3ds").c_str());
    if (w == "no name") return load(nullptr);
    if (w == "directory") return load(scratchDir().c_str());
    if (w == "no stream") return loadStream(nullptr, options);
    if (w == "stream of a directory") {
        // On Linux fopen opens a directory for reading and the first read fails with EISDIR. The
        // failure therefore appears as a read error with status NotA3ds, not as CannotOpen.
        FILE* stream = std::fopen(scratchDir().c_str(), "rb");
        LoadResult result = loadStream(stream, options);
        if (stream) std::fclose(stream);
        return result;
    }
    std::vector<uint8_t> bytes = triangleFile();
    if (w == "text") bytes.assign({'h', 'e', 'l', 'l', 'o'});
    // The chunk headers keep their full sizes, so the last five bytes are promised but absent.
    if (w == "cut") bytes.resize(bytes.size() - 5);
    if (w == "limit") options.memoryLimit = 64;
    return loadBytes(bytes.data(), bytes.size(), options);
}

class LoadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailure, HasItsStatusErrorAndMessage) {
    const FailureCase& c = GetParam();
    const LoadResult result = loadCase(c.what);
    EXPECT_EQ(result.status(), c.status);
    EXPECT_EQ(result.ok(), c.status == ImportStatus::Complete);
    EXPECT_EQ(result.systemError(), c.error) << std::strerror(result.systemError());
    const std::string message = result.message();
    // The first ": " ends the name; later ones belong to the message. "case.3ds: cannot open: Bad
    // file descriptor" must give "cannot open: Bad file descriptor". A name that itself held ": "
    // would be split in the wrong place.
    const size_t colon = message.find(": ");
    ASSERT_NE(colon, std::string::npos) << message;
    EXPECT_EQ(message.substr(colon + 2), c.message) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // Holds for failures too: the caller may draw whatever a load returns, even when that is an
    // empty model.
    EXPECT_TRUE(isModelSafeToDraw(result.model()));
    // With these statuses nothing was taken from the file, so the model must be empty. EndedEarly
    // and MemoryLimit are left out because they may keep what was read before the stop.
    if (c.status == ImportStatus::CannotOpen || c.status == ImportStatus::NotRegularFile ||
        c.status == ImportStatus::NotA3ds) {
        EXPECT_EQ(result.model().objectCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Load, LoadFailure,
    ::testing::Values(
        FailureCase{"complete", ImportStatus::Complete, 0, "read to its end"},
        FailureCase{"missing", ImportStatus::CannotOpen, ENOENT, "cannot open: No such file or directory"},
        FailureCase{"no name", ImportStatus::CannotOpen, EINVAL, "cannot open: Invalid argument"},
        FailureCase{"directory", ImportStatus::NotRegularFile, 0, "cannot read: it is a directory, not a regular file"},
        FailureCase{"no stream", ImportStatus::CannotOpen, EBADF, "cannot open: Bad file descriptor"},
        FailureCase{"stream of a directory", ImportStatus::NotA3ds, EISDIR, "read error: Is a directory"},
        FailureCase{"text", ImportStatus::NotA3ds, 0, "not a 3DS file: it does not begin with a PRIMARY chunk"},
        FailureCase{"cut", ImportStatus::EndedEarly, 0,
                    "the file ended inside a chunk; the model holds what was read before"},
        FailureCase{"limit", ImportStatus::MemoryLimit, 0,
                    "the import reached its memory limit of 64 bytes; the model holds what was read before"}),
    [](const ::testing::TestParamInfo<FailureCase>& row) {
        // GoogleTest does not accept spaces in a parameter name, so "no stream" becomes
        // "no_stream".
        std::string name = row.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(LoadResultOwnership, MovesAndHandsOverTheModel) {
    const std::vector<uint8_t> bytes = triangleFile();
    LoadResult first = loadBytes(bytes.data(), bytes.size());
    ASSERT_EQ(first.model().objectCount, 1);
    // The address is followed through each hand-over below. If it stays the same, the array was
    // moved and not copied.
    const Vec3* positions = first.model().objects[0].positions;

    LoadResult second = std::move(first);
    EXPECT_EQ(second.model().objects[0].positions, positions);
    EXPECT_TRUE(second.ok());
    EXPECT_EQ(first.model().objectCount, 0);  // NOLINT(bugprone-use-after-move): what a moved-from result says
    EXPECT_TRUE(first.model().objects.empty());
    EXPECT_EQ(first.status(), ImportStatus::CannotOpen);

    // Assigning over a result releases its model (the sanitizer build sees a leak otherwise).
    LoadResult third = loadBytes(bytes.data(), bytes.size());
    // `third` holds a model of its own here, with different arrays, which the assignment has to
    // free before taking over the other.
    third = std::move(second);
    EXPECT_EQ(third.model().objects[0].positions, positions);

    // After release() the caller owns the arrays and must free them, as the last line does;
    // `third` is left with an empty model.
    Model handed = third.release();
    EXPECT_EQ(handed.objects[0].positions, positions);
    EXPECT_EQ(third.model().objectCount, 0);
    EXPECT_TRUE(third.ok());  // the status stays; only the model went
    freeModelArrays(handed);
}

// Version 0 stands for a caller that knows none of the fields: the limit of 64 bytes is ignored
// and the import completes. With the current version the same limit stops it.
TEST(LoadOptionsVersion, FieldsBeyondTheCallersVersionKeepTheirDefaults) {
    const std::vector<uint8_t> bytes = triangleFile();
    for (uint32_t version : {0u, LOAD_OPTIONS_VERSION}) {
        LoadOptions options;
        options.version = version;
        options.keepFaceGroups = true;
        options.memoryLimit = 64;
        LoadResult result = loadBytes(bytes.data(), bytes.size(), options);
        const bool known = version >= 1;
        EXPECT_EQ(result.status(), known ? ImportStatus::MemoryLimit : ImportStatus::Complete) << version;
        // Checked for version 0 alone, where the import completes and the object is sure to exist.
        // An import stopped by the limit may hold no object to index.
        if (!known) {
            EXPECT_EQ(result.model().objects[0].faceGroups, nullptr);
        }
    }
}

TEST(LoadStream, ReadsFromThePositionOnAndLeavesTheStreamAfterPrimary) {
    const std::vector<uint8_t> model = triangleFile();
    // An archive's header, say, then the model and what follows it.
    std::vector<uint8_t> bytes(10 + model.size() + 4, 0xEE);
    // The layout is 10 filler bytes, the model, then "tail". The filler is not a PRIMARY chunk, so
    // a load that went back to the start of the file would fail.
    std::memcpy(bytes.data() + 10, model.data(), model.size());
    std::memcpy(bytes.data() + 10 + model.size(), "tail", 4);
    const std::string path = writeFile("inside.bin", bytes);
    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, 10, SEEK_SET), 0);
    LoadResult result = loadStream(stream);
    EXPECT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.model().objectCount, 1);
    // The load must stop exactly where PRIMARY ends. Had it read ahead without going back, the
    // position would lie further on and the four bytes of the tail would be lost to the caller.
    EXPECT_EQ(std::ftell(stream), static_cast<long>(10 + model.size()));
    // Four bytes are read into five zeroed ones, so the text is terminated for the string
    // comparison.
    char tail[5] = {};
    EXPECT_EQ(std::fread(tail, 1, 4, stream), 4u);
    EXPECT_STREQ(tail, "tail");
    std::fclose(stream);
    std::remove(path.c_str());
}

}  // namespace
