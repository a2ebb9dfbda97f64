// SPDX-License-Identifier: MIT
// The colour sub-chunks that material colours and light colours both hold.
#pragma once

#include <cstdint>

constexpr uint16_t COLOR_FLOAT = 0x0010;  // r, g, b as floats 0..1
constexpr uint16_t COLOR_24 = 0x0011;     // r, g, b bytes
