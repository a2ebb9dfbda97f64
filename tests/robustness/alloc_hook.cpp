// SPDX-License-Identifier: MIT
#include "alloc_hook.h"

#include <cstdlib>
#include <new>

extern "C" {
// Puts counting and refusal in front of both C++ new/delete and the C allocation calls. With the
// linker's --wrap, calls to malloc and its relatives arrive at the __wrap_ functions, while the
// __real_ names reach the underlying allocator. Each allocation first asks refuseNext, and both
// families share one set of counters. The new forms call __real_malloc directly, so a request is
// not counted twice.
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

bool armed = false;
uint64_t failAt = 0;
allochook::Refuse mode = allochook::Refuse::Once;
uint64_t counted = 0;
uint64_t refused = 0;
// Signed because a block made before arm and released while armed takes it below 0.
int64_t live = 0;

// True when this allocation is to be refused.
bool refuseNext() {
    // Returning before the count freezes the totals at disarm, so they can still be read
    // afterwards.
    if (!armed) return false;
    ++counted;
    // With failAt 3, Once refuses only number 3, while FromThenOn refuses 3, 4, 5 and on. Without
    // the test for 0, FromThenOn would refuse everything, as counted is already 1 here.
    const bool refuse = failAt != 0 && (counted == failAt || (mode == allochook::Refuse::FromThenOn && counted > failAt));
    if (refuse) ++refused;
    return refuse;
}

void* allocate(size_t size) {
    if (refuseNext()) return nullptr;
    // malloc(0) may return null, which allocateOrThrow would take for exhaustion, so a size of 0
    // asks for 1 byte.
    void* block = __real_malloc(size ? size : 1);
    if (block && armed) ++live;
    return block;
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    if (refuseNext()) return nullptr;
    void* block = nullptr;
    // Memory from posix_memalign may be passed to free, which lets release serve aligned and plain
    // blocks alike.
    if (posix_memalign(&block, static_cast<size_t>(alignment), size ? size : 1) != 0) return nullptr;
    if (armed) ++live;
    return block;
}

void release(void* block) {
    // Deleting or freeing null is legal and must not lower the live count.
    if (!block) return;
    if (armed) --live;
    __real_free(block);
}

// The throwing forms behave as the standard ones with no new-handler installed.
void* allocateOrThrow(size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(size_t size, std::align_val_t alignment) {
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
    armed = true;
}

void disarm() { armed = false; }
uint64_t allocations() { return counted; }
uint64_t refusals() { return refused; }
int64_t liveBlocks() { return live; }

}  // namespace allochook

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(size_t size, std::align_val_t a) { return allocateAlignedOrThrow(size, a); }
void* operator new[](size_t size, std::align_val_t a) { return allocateAlignedOrThrow(size, a); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(size, a); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }

extern "C" {

void* __wrap_malloc(size_t size) { return allocate(size); }

void* __wrap_calloc(size_t count, size_t size) {
    if (refuseNext()) return nullptr;
    void* block = __real_calloc(count, size);
    if (block && armed) ++live;
    return block;
}

void* __wrap_realloc(void* block, size_t size) {
    // A refused realloc leaves the old block valid and still owned by the caller, so live stays as
    // it is.
    if (refuseNext()) return nullptr;
    void* moved = __real_realloc(block, size);
    // Resizing swaps one block for another; only a null block makes this a new allocation.
    if (moved && !block && armed) ++live;
    return moved;
}

void __wrap_free(void* block) { release(block); }

}  // extern "C"
