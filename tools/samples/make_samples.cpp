// SPDX-License-Identifier: MIT
// make-samples OUTDIR: writes the viewer's two sample models, bed29.3ds and Banana.3ds, and
// the 24-bit bitmaps their materials name, into OUTDIR.
//
// Everything is generated: geometry from swept profiles and rounded boxes, bitmaps from a
// fixed-seed hash noise, so every run writes the same bytes. Shapes are built in the held
// frame (y up, as the viewer draws) and stored z up: a held point (x, y, z) is written to the
// file as (x, -z, y), which the importer turns back into (x, y, z).
//
// Sizes follow the viewer's fixed placement: the bed is drawn scaled by 4 at (1.5, 6, 0), so
// it is about 2.6 units wide; the banana is drawn scaled by 0.1 near the origin, so it is
// about 120 units long. Both are centred on their own vertical axis, about which they spin.

#include <cstdio>
#include <string>

#include "sample_models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!samples::writeBed(dir) || !samples::writeBanana(dir)) {
        std::fprintf(stderr, "make-samples: could not write the samples into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
