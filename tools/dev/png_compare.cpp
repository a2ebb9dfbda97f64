// SPDX-License-Identifier: MIT
// png-compare A.png B.png --tolerance T --max-differing N [--diff OUT.png]
//
// Exit status 0 when at most N pixels differ by more than T in some channel, 1 when more do,
// 2 when the pictures cannot be read or differ in size, or the command line is wrong.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "snapshot_png/image_compare.h"
#include "snapshot_png/parse_integer.h"
#include "texture3ds/png_image.h"

namespace {

// Compares two PNGs pixel by pixel and turns the result into an exit status for scripts. main
// parses the arguments, reads both pictures, compares them, prints one report line to stdout and
// then writes the optional difference picture. Usage, read and write errors go to stderr and end
// the run at once.
const int EXIT_DIFFERENT = 1;
const int EXIT_TROUBLE = 2;

void usage() {
    std::fprintf(stderr,
                 "usage: png-compare A.png B.png --tolerance T --max-differing N [--diff OUT.png]\n"
                 "  T: largest channel difference (0..255) that still counts as equal\n"
                 "  N: how many pixels may differ by more than T\n");
}

}  // namespace

int main(int argc, char** argv) {
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    // -1 lies outside the ranges parseInteger is given below, so a value still negative after the
    // loop means the option was never given.
    long long tolerance = -1;
    long long maxDiffering = -1;
    const char* diffPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last has no value, matches none of the option branches and, as it
        // starts with '-', ends in the usage message; so does a third path.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--tolerance") == 0 && hasValue) {
            if (!parseInteger(argv[++i], 0, 255, tolerance)) {
                usage();
                return EXIT_TROUBLE;
            }
        } else if (std::strcmp(argv[i], "--max-differing") == 0 && hasValue) {
            if (!parseInteger(argv[++i], 0, INT64_MAX, maxDiffering)) {
                usage();
                return EXIT_TROUBLE;
            }
        } else if (std::strcmp(argv[i], "--diff") == 0 && hasValue) {
            diffPath = argv[++i];
        } else if (argv[i][0] != '-' && pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            usage();
            return EXIT_TROUBLE;
        }
    }
    if (pathCount != 2 || tolerance < 0 || maxDiffering < 0) {
        usage();
        return EXIT_TROUBLE;
    }

    RgbImage images[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!readPng(paths[i], images[i], error)) {
            std::fprintf(stderr, "png-compare: cannot read %s: %s\n", paths[i], error.c_str());
            return EXIT_TROUBLE;
        }
    }
    // The parser has already held the tolerance to 0..255, so the narrowing loses nothing.
    const int t = static_cast<int>(tolerance);
    const ImageDifference d = compareImages(images[0], images[1], t);
    if (!d.sameSize) {
        std::printf("png-compare: sizes differ: %s is %dx%d, %s is %dx%d\n", paths[0],
                    images[0].width, images[0].height, paths[1], images[1].width, images[1].height);
        return EXIT_TROUBLE;
    }
    // The limit is inclusive: with 10 allowed, 10 differing pixels pass and 11 fail.
    const bool pass = d.differing <= maxDiffering;
    std::printf("png-compare: %s vs %s (%dx%d): %lld pixels differ by more than %d (at most %lld "
                "allowed), max channel delta %d",
                paths[0], paths[1], images[0].width, images[0].height,
                static_cast<long long>(d.differing), t, maxDiffering, d.maxDelta);
    // The box is printed only when some pixel differs, since otherwise there is nothing for it to
    // enclose.
    if (d.differing > 0) {
        std::printf(", box x %d..%d y %d..%d (top row y = 0)", d.minX, d.maxX, d.minY, d.maxY);
    }
    std::printf(": %s\n", pass ? "PASS" : "FAIL");
    // The picture is written on a pass as well as a fail, and a failed write returns EXIT_TROUBLE
    // even after PASS was printed.
    if (diffPath != nullptr) {
        std::string error;
        if (!writePng(diffPath, differenceImage(images[0], images[1], t), error)) {
            std::fprintf(stderr, "png-compare: cannot write %s: %s\n", diffPath, error.c_str());
            return EXIT_TROUBLE;
        }
    }
    return pass ? 0 : EXIT_DIFFERENT;
}
