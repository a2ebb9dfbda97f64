// SPDX-License-Identifier: MIT
#include "render/offscreen_context.h"

#include <cmath>
#include <cstring>

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Both the tool's own calls and the ones GLU makes inside gluLookAt must land in OSMesa: with
// another GL library bound first they go to a dispatch table that has no context and do
// nothing, and every picture would come out black.
bool glReachesContext(std::string& error) {
    if (glGetString(GL_VERSION) == nullptr) {
        error = "GL calls do not reach the OSMesa context (another GL library is bound first)";
        return false;
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    if (std::fabs(m[14] + 1.0f) > 1e-6f) {
        error = "GLU's calls do not reach the OSMesa context (another GL library is bound first)";
        return false;
    }
    return true;
}

}  // namespace

OffscreenContext::~OffscreenContext() {
    if (context_ != nullptr) {
        // Unbinding first lets OSMesa release the framebuffer it made for the buffer.
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
    }
}

bool OffscreenContext::create(int width, int height, std::string& error) {
    if (context_ != nullptr) {
        error = "context already created";
        return false;
    }
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        error = "picture size out of range";
        return false;
    }
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context == nullptr) {
        error = "OSMesa cannot create a context";
        return false;
    }
    context_ = context;
    width_ = width;
    height_ = height;
    buffer_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (OSMesaMakeCurrent(context, buffer_.data(), GL_UNSIGNED_BYTE, width, height) == 0) {
        error = "OSMesa cannot make the context current";
        return false;
    }
    return glReachesContext(error);
}

RgbImage OffscreenContext::readImage() const {
    glFinish();
    RgbImage image;
    image.width = width_;
    image.height = height_;
    image.rgb.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    // OSMesa keeps the bottom row first; PNG wants the top row first.
    for (int y = 0; y < height_; ++y) {
        const uint8_t* source = buffer_.data() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) * 4;
        uint8_t* dest = image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 3;
        for (int x = 0; x < width_; ++x) {
            dest[x * 3 + 0] = source[x * 4 + 0];
            dest[x * 3 + 1] = source[x * 4 + 1];
            dest[x * 3 + 2] = source[x * 4 + 2];
        }
    }
    return image;
}

RgbaImage OffscreenContext::readRgbaImage() const {
    glFinish();
    RgbaImage image;
    image.width = width_;
    image.height = height_;
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    image.rgba.resize(rowBytes * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * rowBytes,
                    buffer_.data() + static_cast<size_t>(height_ - 1 - y) * rowBytes, rowBytes);
    }
    return image;
}
