// SPDX-License-Identifier: MIT
// What the shared library exports: the public functions only. It is built with hidden
// visibility, so the readers, the material index and the vector helpers stay internal and
// cannot clash with a caller's own names. For the static library and for callers the mark
// is empty.
#pragma once

#if defined(IMPORT3DS_BUILDING_SHARED)
#define IMPORT3DS_API __attribute__((visibility("default")))
#else
#define IMPORT3DS_API
#endif
