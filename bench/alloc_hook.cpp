// SPDX-License-Identifier: MIT
#include "alloc_hook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Replaces the program's operator new and delete and, when V3DS_HOOK_MALLOC is set, the C
// library's malloc, calloc and realloc, so that allocation calls raise two shared counters. The
// forms of new meet in allocate, which itself calls malloc, so one new in a hooked build raises
// both counters. Nothing resets them: a caller measures a stretch of code by subtracting two
// allocCounts results. Both are constant-initialized, so allocations made before main count too.
std::atomic<uint64_t> newCalls{0};
std::atomic<uint64_t> mallocCalls{0};

void* allocate(std::size_t size) {
    newCalls.fetch_add(1, std::memory_order_relaxed);
    // operator new must return a distinct pointer for size 0; there is no exception to throw.
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
}  // namespace

AllocCounts allocCounts() {
    // Two separate relaxed loads, not one snapshot: other threads may allocate in between.
    return {newCalls.load(std::memory_order_relaxed), mallocCalls.load(std::memory_order_relaxed)};
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// Pairs with the malloc in allocate; releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#if V3DS_HOOK_MALLOC
// glibc's own entry points; defining malloc in the executable interposes it for the whole
// process, stdio's buffers included.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) noexcept {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    // Calling malloc here would re-enter this function without end.
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    mallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
bool mallocHooked() { return true; }
#else
bool mallocHooked() { return false; }
#endif
