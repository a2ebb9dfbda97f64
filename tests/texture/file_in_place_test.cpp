// SPDX-License-Identifier: MIT
// Pictures written into the named file in place: a client that made the file and holds it
// open reads the picture through its handle, a longer old file is cut, nothing else is left
// in the folder, a failed write leaves no part of the picture, and a name that is not a
// regular file is refused without waiting.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "texture3ds/file_in_place.h"
#include "texture3ds/png_image.h"
#include "texture3ds/png_rgba_image.h"

namespace fs = std::filesystem;

namespace {

// Tests writing into a named file in place, each in a fresh temporary folder that is removed
// afterwards. The tests prepare a file, a pipe or a folder, call the writer, then look at the
// bytes, the inode, the error text and the folder's entries. Listing the folder shows whether a
// stray file was left beside the target. The size cases run one body over a table of old and new
// lengths.
class FileInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the buffer it is given, so the path must be a writable
        // string and is only kept after the call succeeds.
        std::string pattern = (fs::temp_directory_path() / "v3ds-in-place.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string file(const char* name) const { return dir_ + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads from the descriptor's current offset to the end and leaves it open. A read error ends
    // the loop just like the end of the file.
    static std::vector<uint8_t> readFd(int fd) {
        std::vector<uint8_t> bytes;
        uint8_t block[4096];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) bytes.insert(bytes.end(), block, block + n);
        return bytes;
    }
    // Starts 1, 8, 15 and repeats every 256 bytes. Neighbouring bytes differ, so bytes lost or
    // shifted by a few places show up in a comparison.
    static std::vector<uint8_t> pattern(size_t size) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return bytes;
    }

    std::string dir_;
};

// The desktop thumbnailer's way: it makes the output file, keeps it open and reads the
// picture back through that descriptor once the tool has exited.
TEST_F(FileInPlace, AHolderOfTheFileReadsThePictureThroughItsHandle) {
    const std::string out = file("thumb-XXXXXX.png");
    std::string name = out;
    // The 4 is the length of ".png", which stays in place after the X's. The call rewrites `name`,
    // so the tests below must use it and not `out`.
    const int held = mkstemps(name.data(), 4);
    ASSERT_GE(held, 0);
    RgbaImage picture;
    picture.width = 5;
    picture.height = 3;
    picture.rgba = pattern(5 * 3 * 4);
    std::string error;
    ASSERT_TRUE(writeRgbaPng(name, picture, error)) << error;

    // Nothing has moved the offset of `held`, so this reads from the first byte. Had the writer
    // put a new file under the name, the descriptor would still point to the old, empty one.
    const std::vector<uint8_t> seen = readFd(held);
    close(held);
    ASSERT_GE(seen.size(), 8u);
    // A PNG signature has the letters PNG from its second byte on.
    EXPECT_EQ(seen[1], 'P');
    RgbaImage back;
    ASSERT_TRUE(readRgbaPng(name, back, error)) << error;
    EXPECT_EQ(back.rgba, picture.rgba);
    EXPECT_EQ(fs::file_size(name), seen.size()) << "what the handle reads is the whole file";
    EXPECT_EQ(entries().size(), 1u) << "no temporary file beside the picture";
}

struct WriteCase {
    const char* name;
    size_t oldSize;  // bytes in the file before (0: no file)
    size_t newSize;
};

class FileInPlaceSizes : public FileInPlace, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FileInPlaceSizes, TheFileHoldsExactlyTheNewBytes) {
    const WriteCase& c = GetParam();
    const std::string path = file("out.png");
    ino_t inode = 0;
    if (c.oldSize > 0) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::vector<uint8_t> old(c.oldSize, 0xEE);
        ASSERT_EQ(std::fwrite(old.data(), 1, old.size(), f), old.size());
        std::fclose(f);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Kept to prove later that the name still leads to the same file and not to a new one
        // moved over it.
        inode = info.st_ino;
    }
    const std::vector<uint8_t> bytes = pattern(c.newSize);
    std::string error;
    ASSERT_TRUE(writeBytesInPlace(path, bytes.data(), bytes.size(), error)) << error;
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(readFd(fd), bytes);
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    if (c.oldSize > 0) {
        EXPECT_EQ(info.st_ino, inode) << "the same file, not a replacement";
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the new file must have mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"out.png"});
}

// The 9000-byte case fails if the old tail is not cut off; the 70000-byte one makes a 10-byte file
// grow.
INSTANTIATE_TEST_SUITE_P(Sizes, FileInPlaceSizes,
                         ::testing::Values(WriteCase{"new_file", 0, 3000}, WriteCase{"old_longer", 9000, 3000},
                                           WriteCase{"old_shorter", 10, 70000}, WriteCase{"old_same", 3000, 3000}),
                         [](const ::testing::TestParamInfo<WriteCase>& row) { return std::string(row.param.name); });

// A write that fails half-way (here: the process may write no file past 4096 bytes).
TEST_F(FileInPlace, AFailedWriteLeavesNoPartOfThePicture) {
    const std::string fresh = file("fresh.png");
    const std::string held = file("held.png");
    { FILE* f = std::fopen(held.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("old", f); std::fclose(f); }
    const std::vector<uint8_t> bytes = pattern(20000);
    std::string freshError;
    std::string heldError;
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
    // EFBIG, which is the error text checked below.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool freshWritten = writeBytesInPlace(fresh, bytes.data(), bytes.size(), freshError);
    const bool heldWritten = writeBytesInPlace(held, bytes.data(), bytes.size(), heldError);
    // The limit and the signal handler belong to the whole process, so both are restored before
    // any check can leave the test early.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(freshWritten);
    EXPECT_FALSE(heldWritten);
    EXPECT_EQ(freshError, std::strerror(EFBIG));
    EXPECT_FALSE(fs::exists(fresh)) << "a file the write made is removed";
    EXPECT_EQ(fs::file_size(held), 0u) << "a file that was there is left empty, not holding a part";
    EXPECT_EQ(entries(), std::vector<std::string>{"held.png"});
}

// Opening a pipe for writing normally waits until a reader comes. Nobody reads in the first loop,
// so a writer that waited would hang the test here.
TEST_F(FileInPlace, NotARegularFileIsRefusedWithoutWaiting) {
    const std::string pipe = file("pipe.png");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = file("folder.png");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::vector<uint8_t> bytes = pattern(100);
    for (const std::string& path : {pipe, folder}) {
        std::string error;
        EXPECT_FALSE(writeBytesInPlace(path, bytes.data(), bytes.size(), error)) << path;
        EXPECT_FALSE(error.empty());
    }
    // With a reader on the pipe the open succeeds: the type check refuses it, unwritten.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open although there is no writer yet.
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_FALSE(writeBytesInPlace(pipe, bytes.data(), bytes.size(), error));
    EXPECT_EQ(error, "not a regular file");
    uint8_t any = 0;
    // A read of 0 means that the pipe is empty and no writer has it open. If the call had left its
    // end open, the result would be -1 instead.
    EXPECT_EQ(read(reader, &any, 1), 0) << "nothing was written into the pipe";
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
