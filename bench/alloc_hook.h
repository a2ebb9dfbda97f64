// SPDX-License-Identifier: MIT
// Counts heap allocations made by this process: every replaceable operator new, and (when
// built without sanitizers, which bring their own allocator) every malloc, calloc and
// realloc of the C library, operator new's own included.
#pragma once

#include <cstdint>

struct AllocCounts {
    uint64_t news = 0;     // operator new and new[] calls
    uint64_t mallocs = 0;  // malloc, calloc and realloc calls; 0 when they are not hooked
};

AllocCounts allocCounts();
// True when the C library's allocation calls are counted as well.
bool mallocHooked();
