// SPDX-License-Identifier: MIT
// The sample designs, one file each: a model file and the bitmaps its materials name.
#pragma once

#include <string>

namespace samples {

// bed29.3ds, bedwood.bmp and blanket.bmp (bed.cpp).
bool writeBed(const std::string& dir);
// Banana.3ds, peel.bmp and stem.bmp (banana.cpp).
bool writeBanana(const std::string& dir);

}  // namespace samples
