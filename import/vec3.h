// SPDX-License-Identifier: MIT
// Vector operations of the normal computation. Each result is rounded to 32-bit floats.
#pragma once

#include "import3ds/model.h"

namespace import3ds {

Vec3 vecSub(Vec3 a, Vec3 b);
Vec3 vecAdd(Vec3 a, Vec3 b);
Vec3 vecDiv(Vec3 v, float s);
Vec3 vecCross(Vec3 a, Vec3 b);
// Divides by the length, taken in double precision and held as a float; no test for zero.
Vec3 vecNormalize(Vec3 v);

}  // namespace import3ds
