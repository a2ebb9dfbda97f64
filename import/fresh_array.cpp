// SPDX-License-Identifier: MIT
#include "fresh_array.h"

#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace import3ds {

namespace {
// Below this the two system calls cost more than the few faults they could save; the arrays
// of small files stay below it.
constexpr size_t PREFAULT_MIN_BYTES = 256 * 1024;
}  // namespace

void prefaultPages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (bytes < PREFAULT_MIN_BYTES) return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // Only the pages wholly inside the block: its neighbours' pages are not ours to touch.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = (begin + bytes) & ~(page - 1);
    if (last <= first) return;
    // A block whose first page is already in memory comes from pages the allocator kept:
    // they need no faults, and asking for them would cost a walk over every page for nothing.
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void*>(first), page, &resident) == 0 && (resident & 1) != 0) return;
    // Kernels before 5.14 refuse the call; the pages then fault in as they are written.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void zeroTail(void* data, size_t got, size_t size) {
    if (got < size) std::memset(static_cast<uint8_t*>(data) + got, 0, size - got);
}

}  // namespace import3ds
