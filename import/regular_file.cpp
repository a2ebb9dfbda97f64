// SPDX-License-Identifier: MIT
#include "import3ds/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace import3ds {

namespace {

// Names every kind fstat reports, as the refusal line prints it.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "a special file";
}

}  // namespace

OpenedFile openRegularFile(const char* name) {
    OpenedFile opened;
    if (!name) {
        opened.error = EINVAL;
        return opened;
    }
    // O_NONBLOCK: opening a named pipe for reading waits for a writer, and a device's open
    // may wait for the device. The type is then read from the descriptor itself, so what
    // is checked is what would be read, whatever replaces the name meanwhile.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        opened.error = errno;
        // A socket cannot be opened at all (ENXIO): what the name is still says more.
        struct stat named {};
        if (::stat(name, &named) == 0 && !S_ISREG(named.st_mode)) {
            opened.kind = kindOf(named.st_mode);
            opened.error = 0;
        }
        return opened;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.kind = kindOf(info.st_mode);
        ::close(fd);
        return opened;
    }
    // Regular files never block; the flag is cleared so that the stream reads as fopen's does.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    opened.file = ::fdopen(fd, "rb");
    if (!opened.file) {
        opened.error = errno;
        ::close(fd);
    }
    return opened;
}

}  // namespace import3ds
