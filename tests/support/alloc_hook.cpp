// SPDX-License-Identifier: MIT
#include "alloc_hook/alloc_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "alloc_hook_backend.h"

using namespace allochook::backend;

namespace {

// Counts the program's heap allocations and can make chosen ones fail, so that out-of-memory paths
// can be run on purpose. The operator new forms go through allocate or allocateAligned and the
// malloc family through the counted* functions; these bump a running total, ask refuseNext, and
// only then reach the underlying allocator. Blocks of both families end in release. arm starts a
// fresh measurement, disarm ends it and leaves its numbers readable. The variables here are
// constant-initialised, so allocations made by other static initialisers find them ready.
std::atomic<uint64_t> newCalls{0};
std::atomic<uint64_t> mallocCalls{0};

bool armed = false;
uint64_t failAt = 0;
allochook::Refuse mode = allochook::Refuse::Once;
uint64_t counted = 0;
uint64_t refused = 0;
// Signed, since freeing a block that predates arm still takes one off: arm followed by one such
// free gives -1.
int64_t live = 0;

// True when this allocation is to be refused.
bool refuseNext() {
    if (!armed) return false;
    ++counted;
    // With failAt 3, Once refuses the third allocation alone, FromThenOn the third, the fourth and
    // so on; failAt 0 refuses nothing and just counts.
    const bool refuse =
        failAt != 0 && (counted == failAt || (mode == allochook::Refuse::FromThenOn && counted > failAt));
    if (refuse) ++refused;
    return refuse;
}

// operator new must return a distinct pointer for size 0.
void* allocate(std::size_t size) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (refuseNext()) return nullptr;
    // Not plain malloc, which would come back through countedMalloc and count the same allocation
    // a second time.
    void* block = realMalloc(size ? size : 1);
    if (block && armed) ++live;
    return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (refuseNext()) return nullptr;
    void* block = nullptr;
    // Memory from posix_memalign may be given to free, which is why release can serve aligned and
    // ordinary blocks alike.
    if (posix_memalign(&block, static_cast<std::size_t>(alignment), size ? size : 1) != 0) return nullptr;
    if (armed) ++live;
    return block;
}

void release(void* block) {
    if (!block) return;
    if (armed) --live;
    realFree(block);
}

// The throwing forms behave as the standard ones with no new-handler installed.
void* allocateOrThrow(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    if (void* block = allocateAligned(size, alignment)) return block;
    throw std::bad_alloc();
}

}  // namespace

namespace allochook {

void arm(uint64_t n, Refuse how) {
    failAt = n;
    mode = how;
    counted = 0;
    refused = 0;
    live = 0;
    // Set last, so that counting starts from the zeroed numbers. newCalls and mallocCalls are not
    // reset, so a caller of counts has to compare two readings.
    armed = true;
}

void disarm() { armed = false; }
uint64_t allocations() { return counted; }
uint64_t refusals() { return refused; }
int64_t liveBlocks() { return live; }

Counts counts() {
    Counts c;
    c.news = newCalls.load(std::memory_order_relaxed);
    c.mallocs = mallocCalls.load(std::memory_order_relaxed);
    return c;
}

namespace backend {

void* countedMalloc(std::size_t size) {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    if (refuseNext()) return nullptr;
    void* block = realMalloc(size);
    if (block && armed) ++live;
    return block;
}

void* countedCalloc(std::size_t count, std::size_t size) {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    if (refuseNext()) return nullptr;
    // The factors are passed on unmultiplied, which leaves the overflow check to calloc itself.
    void* block = realCalloc(count, size);
    if (block && armed) ++live;
    return block;
}

void* countedRealloc(void* block, std::size_t size) {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    // A refusal leaves the old block valid and still owned by the caller, as a failed realloc
    // must.
    if (refuseNext()) return nullptr;
    void* moved = realRealloc(block, size);
    // Only a null block makes this a new allocation; resizing trades one live block for another.
    if (moved && !block && armed) ++live;
    return moved;
}

void countedFree(void* block) { release(block); }

}  // namespace backend
}  // namespace allochook

void* operator new(std::size_t size) { return allocateOrThrow(size); }
// The array forms call the helper directly, so one new[] expression counts once.
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(size, a);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
