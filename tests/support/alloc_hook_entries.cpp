// SPDX-License-Identifier: MIT
// The malloc family's entry points, routed through the counted* functions, in one of two
// ways chosen by ALLOC_HOOK_INTERPOSED:
// - 0, through the linker's --wrap (the alloc_hook target adds the options): every call of
//   the code linked statically lands in __wrap_NAME, and __real_NAME is the C library's.
//   Works under the sanitizers, whose allocator __real_NAME then reaches.
// - 1, interposed: defining malloc, calloc, realloc and free in the executable replaces them
//   for the whole process, shared libraries and stdio included. They forward to glibc's own
//   __libc_NAME entry points, which every glibc exports for this purpose.
#include <cstddef>

#include "alloc_hook/alloc_hook.h"
#include "alloc_hook_backend.h"

#if ALLOC_HOOK_INTERPOSED
#define ALLOC_HOOK_ENTRY(name) name
#define ALLOC_HOOK_REAL(name) __libc_##name
#define ALLOC_HOOK_SCOPE MallocScope::Process
#else
#define ALLOC_HOOK_ENTRY(name) __wrap_##name
#define ALLOC_HOOK_REAL(name) __real_##name
#define ALLOC_HOOK_SCOPE MallocScope::StaticCode
#endif

extern "C" {
void* ALLOC_HOOK_REAL(malloc)(std::size_t size);
void* ALLOC_HOOK_REAL(calloc)(std::size_t count, std::size_t size);
void* ALLOC_HOOK_REAL(realloc)(void* block, std::size_t size);
void ALLOC_HOOK_REAL(free)(void* block);

// noexcept as glibc declares them, which an interposed definition must match.
void* ALLOC_HOOK_ENTRY(malloc)(std::size_t size) noexcept { return allochook::backend::countedMalloc(size); }
void* ALLOC_HOOK_ENTRY(calloc)(std::size_t count, std::size_t size) noexcept {
    return allochook::backend::countedCalloc(count, size);
}
void* ALLOC_HOOK_ENTRY(realloc)(void* block, std::size_t size) noexcept {
    return allochook::backend::countedRealloc(block, size);
}
void ALLOC_HOOK_ENTRY(free)(void* block) noexcept { allochook::backend::countedFree(block); }
}

namespace allochook {
namespace backend {
void* realMalloc(std::size_t size) { return ALLOC_HOOK_REAL(malloc)(size); }
void* realCalloc(std::size_t count, std::size_t size) { return ALLOC_HOOK_REAL(calloc)(count, size); }
void* realRealloc(void* block, std::size_t size) { return ALLOC_HOOK_REAL(realloc)(block, size); }
void realFree(void* block) { ALLOC_HOOK_REAL(free)(block); }
}  // namespace backend

MallocScope mallocScope() { return ALLOC_HOOK_SCOPE; }
}  // namespace allochook
