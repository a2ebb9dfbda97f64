// SPDX-License-Identifier: MIT
// Measures screenshots of the viewer's file mode (binary PPM of the window alone): which
// pixels show the model rather than the grey background gradient, and how two shots differ.
//
//   files_image_check measure SHOT.ppm     coverage=F cx=F cy=F width=F height=F
//   files_image_check differ A.ppm B.ppm   differ=F
//
// coverage: share of the window's pixels that show the model; cx, cy: centre of their
// bounding box and width, height: its size, as shares of the window's width and height
// (y down). differ: share of pixels whose colour differs by more than 24 in a channel.
// Exit status 2 when a file cannot be read or two shots differ in size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ppm_image.h"

namespace {

// The gradient's greys at the top and bottom of the window (render/file_frame.cpp).
const int TOP_GREY = 168;
const int BOTTOM_GREY = 88;
const int GREY_TOLERANCE = 3;
const int DIFFER_STEP = 24;

// The background at row y: a grey between the top and bottom values, linear in y.
bool background(const unsigned char* p, int y, int height) {
    const double t = (y + 0.5) / height;
    const double grey = TOP_GREY + (BOTTOM_GREY - TOP_GREY) * t;
    for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - grey) > GREY_TOLERANCE) return false;
    }
    return true;
}

int measure(const Image& image) {
    long count = 0;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (background(image.at(x, y), y, image.height)) continue;
            ++count;
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            if (y > y1) y1 = y;
        }
    }
    const double w = image.width;
    const double h = image.height;
    if (count == 0) {
        std::printf("coverage=0 cx=0 cy=0 width=0 height=0\n");
        return 0;
    }
    std::printf("coverage=%.4f cx=%.4f cy=%.4f width=%.4f height=%.4f\n", static_cast<double>(count) / (w * h),
                (x0 + x1 + 1) / (2 * w), (y0 + y1 + 1) / (2 * h), (x1 - x0 + 1) / w, (y1 - y0 + 1) / h);
    return 0;
}

int differ(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "the shots differ in size\n");
        return 2;
    }
    long count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > DIFFER_STEP) {
                ++count;
                break;
            }
        }
    }
    std::printf("differ=%.4f\n", static_cast<double>(count) / (static_cast<double>(a.width) * a.height));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Image a;
    Image b;
    if (argc == 3 && std::strcmp(argv[1], "measure") == 0) {
        if (!readPpm(argv[2], a)) return 2;
        return measure(a);
    }
    if (argc == 4 && std::strcmp(argv[1], "differ") == 0) {
        if (!readPpm(argv[2], a) || !readPpm(argv[3], b)) return 2;
        return differ(a, b);
    }
    std::fprintf(stderr, "usage: files_image_check measure SHOT.ppm | differ A.ppm B.ppm\n");
    return 2;
}
