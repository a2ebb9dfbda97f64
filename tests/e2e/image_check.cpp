// SPDX-License-Identifier: MIT
// Checks a screenshot of the viewer showing the sample models (binary PPM, the screen with
// the 700 x 500 window at its top-left corner) and prints what it measured.
//
//   image_check SHOT.ppm both         bed and banana where the camera puts them
//   image_check SHOT.ppm banana-only  the banana, and nothing where the bed would stand
//   image_check SHOT.ppm drawn        anything at all drawn (a first frame is on screen)
//
// The camera looks from (0, 1.5, 50) at (0, 0.5, 0) with a 45-degree field of view, so near
// the scene's z = 0 plane one unit spans about 12 pixels. modelA's origin (1.5, 6, 0)
// projects to about (368, 183) and modelB's (-0.15, 0, 0) to about (348, 256). The boxes
// hold each sample model at every angle of its spin: the bed, about 10 by 17 units once
// scaled by 4, turns within 110 pixels of its axis; the banana, about 12.5 units long
// once scaled by 0.1, within 80. Seen end-on the banana covers under 300 pixels, hence the
// low floor of its count.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ppm_image.h"

namespace {

struct Box {
    int x0, y0, x1, y1;  // x0 <= x < x1, y0 <= y < y1
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

const Box BED_BOX = {240, 100, 500, 229};
const Box BANANA_BOX = {260, 229, 440, 300};
const int WINDOW_WIDTH = 700;
const int WINDOW_HEIGHT = 500;

// A screenshot of at least the window's size.
bool readScreenshot(const char* path, Image& image) {
    return readPpm(path, image) && image.width >= WINDOW_WIDTH && image.height >= WINDOW_HEIGHT;
}

bool lit(const unsigned char* p) { return p[0] + p[1] + p[2] > 60; }

const int STEP = 16;

int luminance(const unsigned char* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

// The banana's peel: bright, green close to red, little blue.
bool yellow(const unsigned char* p) { return p[0] > 120 && p[1] * 10 > p[0] * 7 && p[2] * 10 < p[1] * 6; }

// The bed's wood: red well above green, green above blue.
bool brown(const unsigned char* p) { return p[0] > 50 && p[1] * 10 < p[0] * 7 && p[2] < p[1]; }

struct Figures {
    long lit = 0;
    long yellow = 0;
    long brown = 0;
    long pairs = 0;  // lit pixels with a lit right or lower neighbour, counted per neighbour
    long edges = 0;  // of those, pairs whose luminance differs by more than STEP
};

Figures measure(const Image& image, const Box& box) {
    Figures f;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const unsigned char* p = image.at(x, y);
            if (!lit(p)) continue;
            ++f.lit;
            f.yellow += yellow(p);
            f.brown += brown(p);
            for (const unsigned char* q : {x + 1 < box.x1 ? image.at(x + 1, y) : nullptr,
                                           y + 1 < box.y1 ? image.at(x, y + 1) : nullptr}) {
                if (q != nullptr && lit(q)) {
                    ++f.pairs;
                    f.edges += std::abs(luminance(p) - luminance(q)) > STEP;
                }
            }
        }
    }
    return f;
}

long litOutside(const Image& image) {
    long n = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            n += !BED_BOX.holds(x, y) && !BANANA_BOX.holds(x, y) && lit(image.at(x, y));
        }
    }
    return n;
}

int failures = 0;

void expect(bool ok, const char* what, long value) {
    std::printf("%-52s %8ld  %s\n", what, value, ok ? "ok" : "FAILED");
    failures += !ok;
}

}  // namespace

int main(int argc, char** argv) {
    Image image;
    if (argc != 3 || !readScreenshot(argv[1], image)) {
        std::fprintf(stderr, "usage: image_check SHOT.ppm both|banana-only|drawn (a P6 of at least 700 x 500)\n");
        return 2;
    }
    if (std::strcmp(argv[2], "drawn") == 0) {
        for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
            if (lit(&image.rgb[i])) return 0;
        }
        return 1;
    }
    const bool bed = std::strcmp(argv[2], "both") == 0;
    Figures b = measure(image, BED_BOX);
    Figures y = measure(image, BANANA_BOX);
    if (bed) {
        expect(b.lit >= 3000, "bed box: lit pixels (>= 3000)", b.lit);
        expect(b.brown * 2 >= b.lit, "bed box: wood-brown pixels (>= half the lit)", b.brown);
        // The wood grain and the blanket's pattern make sharp steps: 10 to 21 per 100 pairs
        // over a turn of the bed, against 0 to 2 with flat one-colour bitmaps.
        expect(b.edges * 100 >= b.pairs * 6, "bed box: texture steps per 100 pairs (>= 6)",
               b.pairs ? b.edges * 100 / b.pairs : 0);
    } else {
        expect(b.lit < 50, "bed box: lit pixels with no bed (< 50)", b.lit);
    }
    expect(y.yellow >= 150, "banana box: yellow pixels (>= 150)", y.yellow);
    expect(y.yellow * 5 >= y.lit, "banana box: yellow share of the lit, percent (>= 20)",
           y.lit ? y.yellow * 100 / y.lit : 0);
    expect(litOutside(image) < 50, "outside both boxes: lit pixels (< 50)", litOutside(image));
    return failures == 0 ? 0 : 1;
}
