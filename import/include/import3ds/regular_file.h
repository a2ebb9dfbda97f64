// SPDX-License-Identifier: MIT
// Opening a model file as the import does: regular files only, and never blocking. Tools
// that read a model's bytes themselves (the inspector's chunk tree, the viewer's first look)
// open it here, so that they give the same answer as importFile.
#pragma once

#include <cstdio>

#include "import3ds/export.h"

namespace import3ds {

// What the open found.
struct OpenedFile {
    FILE* file = nullptr;      // the stream, "rb"; null when refused
    int error = 0;             // errno of the failed open or fstat, 0 otherwise
    const char* kind = nullptr;  // set when the name is something other than a regular file
};

// Opens `name` for reading without blocking (a named pipe with no writer, a device), checks
// the open descriptor's type and hands back a buffered stream only for a regular file;
// anything else is closed before a byte is read. A null name fails with error EINVAL.
IMPORT3DS_API OpenedFile openRegularFile(const char* name);

}  // namespace import3ds
