// SPDX-License-Identifier: MIT
#include <cstdio>
#include <cstdlib>

#include "bitmap3ds/bitmap_loader.h"
#include "fuzz_checks/fuzz_checks.h"

// Decodes bytes as a bitmap and checks that the result keeps its promises: positive dimensions and
// a pixel block as long as they imply. decodeAndCheck hands the decoder's record to
// checkBitmapRecord, which takes ownership and frees it on the good and the bad paths alike.
// fuzzBitmapInput turns a reported problem into an abort.
BitmapOutcome checkBitmapRecord(BitmapImage* image) {
    BitmapOutcome out;
    if (!image) return out;
    out.decoded = true;
    out.width = image->width;
    out.height = image->height;
    if (image->width <= 0 || image->height <= 0) out.problem = "image with a width or height below 1";
    else if (!image->data) out.problem = "image without pixel data";
    else {
        // Every byte is read so that the address sanitizer sees a pixel block shorter than
        // width x height x 3.
        size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 3u;
        uint64_t sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum += image->data[i];
        out.pixelSum = sum;
    }
    // The pixels go first, as their pointer lives in the record freed next.
    std::free(image->data);
    std::free(image);
    return out;
}

BitmapOutcome decodeAndCheck(const uint8_t* data, size_t size) { return checkBitmapRecord(decodeBitmap(data, size)); }

int fuzzBitmapInput(const uint8_t* data, size_t size) {
    BitmapOutcome out = decodeAndCheck(data, size);
    if (out.problem) {
        std::fprintf(stderr, "fuzz_bitmap: %s\n", out.problem);
        std::abort();
    }
    return 0;
}
