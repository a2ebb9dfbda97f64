// SPDX-License-Identifier: MIT
// What the import opens: regular files only. A directory, a named pipe (with or without a
// writer), a socket or a device is refused from the open descriptor's type, before a byte is
// read and without waiting; a name that cannot be opened keeps the system's reason.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

enum class Kind { Directory, PipeWithoutWriter, PipeWithWriter, Socket, Device, Missing };

struct KindCase {
    const char* name;
    Kind kind;
    ImportStatus status;
    const char* problem;  // openProblem()
};

class ImportFileKind : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "v3ds-kind.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/x.3ds";
    }
    void TearDown() override {
        if (writer_ >= 0) close(writer_);
        if (socket_ >= 0) close(socket_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Makes the thing the case names and returns the name to import.
    std::string make(Kind kind) {
        switch (kind) {
            case Kind::Directory: EXPECT_EQ(mkdir(path_.c_str(), 0700), 0); break;
            case Kind::PipeWithoutWriter: EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0); break;
            case Kind::PipeWithWriter: {
                EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
                // A reader end held open lets the writer open without waiting.
                reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
                writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                EXPECT_GE(writer_, 0);
                const unsigned char primary[6] = {0x4D, 0x4D, 6, 0, 0, 0};
                EXPECT_EQ(write(writer_, primary, sizeof primary), 6);
                break;
            }
            case Kind::Socket: {
                socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
                EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                break;
            }
            case Kind::Device: return "/dev/null";
            case Kind::Missing: break;
        }
        return path_;
    }

    std::string dir_;
    std::string path_;
    int reader_ = -1;
    int writer_ = -1;
    int socket_ = -1;
};

TEST_P(ImportFileKind, RefusedBeforeReadingAByte) {
    const KindCase& c = GetParam();
    const std::string name = make(c.kind);
    Model model;
    ModelImporter importer;
    char* text = nullptr;
    size_t size = 0;
    FILE* log = open_memstream(&text, &size);
    importer.setLog(log);
    errno = 0;
    EXPECT_FALSE(importer.importFile(model, name.c_str()));
    const int errorAfter = errno;
    std::fclose(log);
    const std::string said(text, size);
    std::free(text);

    EXPECT_EQ(importer.status(), c.status);
    EXPECT_STREQ(importer.openProblem(), c.problem);
    EXPECT_FALSE(importer.endedEarly());
    EXPECT_EQ(model.objectCount, 0);
    EXPECT_EQ(model.materialCount, 0);
    if (c.status == ImportStatus::CannotOpen) {
        EXPECT_EQ(said, "Unable to find the file: " + name + "!");
        EXPECT_EQ(importer.openError(), ENOENT);
        EXPECT_EQ(errorAfter, ENOENT);
    } else {
        EXPECT_EQ(said, "Unable to read the file: " + name + " is " + c.problem + ", not a regular file!");
        EXPECT_EQ(importer.openError(), 0);
    }
    if (c.kind == Kind::PipeWithWriter) {
        // Every byte the writer put in the pipe is still there.
        unsigned char back[8] = {};
        EXPECT_EQ(read(reader_, back, sizeof back), 6);
        EXPECT_EQ(back[0], 0x4D);
        close(reader_);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportFileKind,
    ::testing::Values(KindCase{"directory", Kind::Directory, ImportStatus::NotRegularFile, "a directory"},
                      KindCase{"pipe_without_writer", Kind::PipeWithoutWriter, ImportStatus::NotRegularFile, "a named pipe"},
                      KindCase{"pipe_with_writer", Kind::PipeWithWriter, ImportStatus::NotRegularFile, "a named pipe"},
                      KindCase{"socket", Kind::Socket, ImportStatus::NotRegularFile, "a socket"},
                      KindCase{"device", Kind::Device, ImportStatus::NotRegularFile, "a character device"},
                      KindCase{"missing", Kind::Missing, ImportStatus::CannotOpen, "No such file or directory"}),
    [](const ::testing::TestParamInfo<KindCase>& row) { return std::string(row.param.name); });

// A regular file after a refusal: the same importer state gives no stale reason.
TEST(ImportFileKind, RegularFileHasNoOpenProblem) {
    std::string pattern = (std::filesystem::temp_directory_path() / "v3ds-kind-file.XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    const unsigned char primary[6] = {0x4D, 0x4D, 6, 0, 0, 0};
    ASSERT_EQ(write(fd, primary, sizeof primary), 6);
    close(fd);
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    EXPECT_TRUE(importer.importFile(model, pattern.c_str()));
    EXPECT_EQ(importer.status(), ImportStatus::Complete);
    EXPECT_STREQ(importer.openProblem(), "");
    EXPECT_EQ(importer.openError(), 0);
    std::remove(pattern.c_str());
}

}  // namespace
