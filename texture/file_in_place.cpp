// SPDX-License-Identifier: MIT
#include "texture3ds/file_in_place.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens `path` for writing, creating it when absent (`created` tells). O_NONBLOCK: a named
// pipe without a reader then fails at once instead of waiting for one.
int openForWriting(const std::string& path, bool& created) {
    created = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        created = true;
        return fd;
    }
    if (errno != EEXIST) return -1;
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool writeBytesInPlace(const std::string& path, const uint8_t* bytes, size_t size, std::string& error) {
    bool created = false;
    const int fd = openForWriting(path, created);
    if (fd < 0) {
        // ENXIO: a named pipe that no one reads.
        error = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return false;
    }
    // A file system that cannot sync (EINVAL) still holds the bytes.
    const bool written = writeAll(fd, bytes, size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                         (::fsync(fd) == 0 || errno == EINVAL);
    // What reached the file is at best a part of it: none of that stays under the name.
    if (!written) {
        error = std::strerror(errno);
        if (!created && ::ftruncate(fd, 0) != 0) error += " (and the file cannot be emptied)";
        ::close(fd);
        if (created) ::unlink(path.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        if (created) {
            ::unlink(path.c_str());
        } else if (::truncate(path.c_str(), 0) != 0) {
            error += " (and the file cannot be emptied)";
        }
        return false;
    }
    return true;
}
