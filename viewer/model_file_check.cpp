// SPDX-License-Identifier: MIT
// Opening a model file and reading its first chunk identifier.
#include "model_file_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

const unsigned char PRIMARY_LOW = 0x4D;
const unsigned char PRIMARY_HIGH = 0x4D;
const size_t CHUNK_HEADER_SIZE = 6;

}  // namespace

bool checkModelFile(const char* path, char* why, size_t whySize) {
    struct stat info {};
    if (stat(path, &info) != 0) {
        std::snprintf(why, whySize, "%s", std::strerror(errno));
        return false;
    }
    // A directory opens for reading and fails later, less clearly; a named pipe or a
    // device could block the open or the read for ever.
    if (S_ISDIR(info.st_mode)) {
        std::snprintf(why, whySize, "is a directory");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        std::snprintf(why, whySize, "not a regular file");
        return false;
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        std::snprintf(why, whySize, "%s", std::strerror(errno));
        return false;
    }
    unsigned char header[CHUNK_HEADER_SIZE] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got < sizeof header || header[0] != PRIMARY_LOW || header[1] != PRIMARY_HIGH) {
        std::snprintf(why, whySize, "not a 3DS file (no PRIMARY chunk at its start)");
        return false;
    }
    return true;
}
