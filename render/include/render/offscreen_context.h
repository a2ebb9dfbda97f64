// SPDX-License-Identifier: MIT
// An OSMesa rendering context drawing into memory: no window system, no display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture3ds/png_image.h"
#include "texture3ds/png_rgba_image.h"

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates a compatibility-profile RGBA context with a 24-bit depth buffer over a
    // width x height buffer and makes it current on this thread. False, with the reason in
    // `error`, when OSMesa refuses, or when GL or GLU calls do not reach it (which happens
    // when another GL library is ahead of OSMesa in the process's symbol lookup order).
    bool create(int width, int height, std::string& error);

    // Finishes drawing and returns the colour buffer, top row first.
    RgbImage readImage() const;
    // The same with the alpha channel.
    RgbaImage readRgbaImage() const;

    int width() const { return width_; }
    int height() const { return height_; }

    // Sides that the tools accept; OSMesa's own limit is larger.
    static const int MAX_SIDE = 8192;

private:
    void* context_ = nullptr;  // OSMesaContext
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> buffer_;  // RGBA, bottom row first
};
