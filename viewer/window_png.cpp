// SPDX-License-Identifier: MIT
// Back buffer to a numbered PNG file.
#include "window_png.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <GL/gl.h>

#if V3DS_HAVE_PNG_WRITER
#include "texture3ds/png_image.h"
#endif

namespace {

const int MAX_NUMBER = 9999;

// The first 3ds-viewer-NNN.png that does not exist, as an absolute path when the working
// directory is known. False when all are taken.
bool freeName(char* path, size_t pathSize) {
    char directory[4096] = ".";
    if (getcwd(directory, sizeof directory) == nullptr) {
        std::snprintf(directory, sizeof directory, ".");
    }
    for (int n = 1; n <= MAX_NUMBER; ++n) {
        std::snprintf(path, pathSize, "%s/3ds-viewer-%03d.png", directory, n);
        if (access(path, F_OK) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool saveWindowPng(int width, int height, char* path, size_t pathSize) {
#if V3DS_HAVE_PNG_WRITER
    if (width < 1 || height < 1) {
        std::snprintf(path, pathSize, "the window has no pixels");
        return false;
    }
    if (!freeName(path, pathSize)) {
        std::snprintf(path, pathSize, "every name up to 3ds-viewer-%d.png is taken", MAX_NUMBER);
        return false;
    }
    RgbPixels<RowOrder::BottomFirst> read;
    read.width = width;
    read.height = height;
    // The PNG writer takes a vector: the one allocation here that could throw.
    read.rgb.resize(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, read.rgb.data());
    std::string error;
    if (!writePng(path, withRowsTurned(std::move(read)), error)) {
        std::snprintf(path, pathSize, "%s", error.c_str());
        return false;
    }
    return true;
#else
    (void)width;
    (void)height;
    std::snprintf(path, pathSize, "built without the PNG writer");
    return false;
#endif
}
