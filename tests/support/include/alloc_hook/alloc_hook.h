// SPDX-License-Identifier: MIT
// The one allocation hook of the tests and the benchmarks. A program that links it has every
// form of the global operator new and delete replaced, and the C library's malloc, calloc,
// realloc and free counted, in one of two ways chosen by the target it links:
//   alloc_hook          --wrap at link time: the calls of the code linked statically (the
//                       importer, the BMP loader, the tests), sanitizer builds included
//   alloc_hook_process  interposed for the whole process (stdio's buffers included), through
//                       glibc's own entry points; not with the sanitizers, which bring their
//                       own allocator
// It always counts; while armed it also refuses the n-th allocation, or the n-th and every
// later one, as memory that ran out would. Counting is thread-safe, arming is not: the
// sweeps that arm it run on one thread.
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

// Calls since the program started, armed or not.
struct Counts {
    uint64_t news = 0;     // operator new and new[], every form
    uint64_t mallocs = 0;  // malloc, calloc and realloc, not counting operator new's own
};
Counts counts();

enum class MallocScope { StaticCode, Process };
// Whose malloc family calls `counts().mallocs` holds.
MallocScope mallocScope();

}  // namespace allochook
