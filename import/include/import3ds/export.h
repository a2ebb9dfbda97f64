// SPDX-License-Identifier: MIT
// What the libraries export: the public functions only. They are built with hidden
// visibility, so the readers, the material index and the vector helpers stay internal and
// cannot clash with a caller's own names: the shared library does not export them, and the
// installed static library has them as local names (import/CMakeLists.txt). For callers
// the mark is empty.
#pragma once

#if defined(IMPORT3DS_BUILDING_LIBRARY)
#define IMPORT3DS_API __attribute__((visibility("default")))
#else
#define IMPORT3DS_API
#endif
