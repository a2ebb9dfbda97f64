// SPDX-License-Identifier: MIT
// Opening a model file as the import does and reading its first chunk identifier.
#include "viewer_files_core/model_file_check.h"

#include <cstdio>
#include <cstring>

#include "import3ds/regular_file.h"

using namespace import3ds;

namespace {

const unsigned char PRIMARY_LOW = 0x4D;
const unsigned char PRIMARY_HIGH = 0x4D;
const size_t CHUNK_HEADER_SIZE = 6;

}  // namespace

bool checkModelFile(const char* path, char* why, size_t whySize) {
    // The import's own open: it refuses a directory, a named pipe, a socket or a device
    // without waiting on it, so the look gives the answer the import will give.
    const OpenedFile opened = openRegularFile(path);
    if (opened.kind != nullptr) {
        std::snprintf(why, whySize, "is %s, not a regular file", opened.kind);
        return false;
    }
    if (opened.file == nullptr) {
        std::snprintf(why, whySize, "%s", std::strerror(opened.error));
        return false;
    }
    unsigned char header[CHUNK_HEADER_SIZE] = {};
    const size_t got = std::fread(header, 1, sizeof header, opened.file);
    std::fclose(opened.file);
    if (got < sizeof header || header[0] != PRIMARY_LOW || header[1] != PRIMARY_HIGH) {
        std::snprintf(why, whySize, "not a 3DS file (no PRIMARY chunk at its start)");
        return false;
    }
    return true;
}
