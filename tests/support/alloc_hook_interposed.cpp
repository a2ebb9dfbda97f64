// SPDX-License-Identifier: MIT
// The malloc family interposed: defining malloc, calloc, realloc and free in the executable
// replaces them for the whole process, shared libraries and stdio included. They forward to
// glibc's own entry points, which every glibc exports for this purpose.
#include <cstddef>

#include "alloc_hook/alloc_hook.h"
#include "alloc_hook_backend.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept { return allochook::backend::countedMalloc(size); }
void* calloc(std::size_t count, std::size_t size) noexcept { return allochook::backend::countedCalloc(count, size); }
void* realloc(void* block, std::size_t size) noexcept { return allochook::backend::countedRealloc(block, size); }
void free(void* block) noexcept { allochook::backend::countedFree(block); }
}

namespace allochook {
namespace backend {
void* realMalloc(std::size_t size) { return __libc_malloc(size); }
void* realCalloc(std::size_t count, std::size_t size) { return __libc_calloc(count, size); }
void* realRealloc(void* block, std::size_t size) { return __libc_realloc(block, size); }
void realFree(void* block) { __libc_free(block); }
}  // namespace backend

MallocScope mallocScope() { return MallocScope::Process; }
}  // namespace allochook
