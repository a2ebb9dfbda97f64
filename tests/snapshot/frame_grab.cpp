// SPDX-License-Identifier: MIT
// Preloaded into the real viewer by viewer-frames.sh: at each buffer swap whose frame number
// (0 = the first swap) is listed in V3DS_GRAB_FRAMES, reads the back buffer and writes it as
// V3DS_GRAB_PREFIX<frame>.png; after the last listed frame the process ends with status 0.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <GL/glx.h>
#include <png.h>

namespace {

using SwapBuffers = void (*)(Display*, GLXDrawable);

unsigned long long frameNumber = 0;

// True when `frame` is one of the space-separated numbers of V3DS_GRAB_FRAMES; `last` gets
// the largest of them.
bool isListed(unsigned long long frame, unsigned long long& last) {
    const char* list = std::getenv("V3DS_GRAB_FRAMES");
    bool listed = false;
    last = 0;
    while (list != nullptr && *list != '\0') {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(list, &end, 10);
        if (end == list) {
            break;
        }
        listed = listed || n == frame;
        last = n > last ? n : last;
        list = end;
    }
    return listed;
}

void grab(unsigned long long frame) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2];
    const int height = viewport[3];
    if (width <= 0 || height <= 0) {
        return;
    }
    std::vector<unsigned char> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    const char* prefix = std::getenv("V3DS_GRAB_PREFIX");
    char path[4096];
    std::snprintf(path, sizeof path, "%s%llu.png", prefix != nullptr ? prefix : "frame-", frame);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // GL's rows start at the bottom: a negative stride writes them top row first.
    const png_int_32 stride = -width * 3;
    if (png_image_write_to_file(&image, path, 0, rows.data(), stride, nullptr) == 0) {
        std::fprintf(stderr, "frame grab: cannot write %s: %s\n", path, image.message);
    }
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static SwapBuffers real = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    unsigned long long last = 0;
    if (isListed(frameNumber, last)) {
        grab(frameNumber);
    }
    if (real != nullptr) {
        real(display, drawable);
    }
    if (frameNumber >= last) {
        std::exit(0);
    }
    ++frameNumber;
}
