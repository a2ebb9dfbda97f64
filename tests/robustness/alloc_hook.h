// SPDX-License-Identifier: MIT
// A counting allocation hook for the allocation-failure sweeps. The test binary that links
// alloc_hook.cpp replaces every form of the global operator new and delete and, through the
// linker's --wrap, malloc, calloc, realloc and free of the code it links statically (the
// importer, the BMP loader, the tests). While armed, it counts allocations and refuses the
// n-th one, or the n-th and every later one, as memory that ran out would. Not thread-safe:
// the sweeps run on one thread.
#pragma once

#include <cstdint>

namespace allochook {

enum class Refuse { Once, FromThenOn };

// Starts counting from 0; allocation number `failAt` (1 = the first) is refused, and with
// FromThenOn every later one too. failAt 0 refuses nothing.
void arm(uint64_t failAt, Refuse mode);
void disarm();

uint64_t allocations();  // since arm, refused ones included
uint64_t refusals();
// Blocks allocated while armed minus blocks released while armed: 0 after a call that
// freed everything it made.
int64_t liveBlocks();

}  // namespace allochook
