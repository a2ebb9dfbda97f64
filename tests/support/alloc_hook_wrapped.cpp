// SPDX-License-Identifier: MIT
// The malloc family through the linker's --wrap (the alloc_hook target adds the options):
// every call of the code linked statically lands in __wrap_NAME, __real_NAME is the C
// library's. Works under the sanitizers, whose allocator __real_NAME then reaches.
#include <cstddef>

#include "alloc_hook/alloc_hook.h"
#include "alloc_hook_backend.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);

void* __wrap_malloc(std::size_t size) { return allochook::backend::countedMalloc(size); }
void* __wrap_calloc(std::size_t count, std::size_t size) { return allochook::backend::countedCalloc(count, size); }
void* __wrap_realloc(void* block, std::size_t size) { return allochook::backend::countedRealloc(block, size); }
void __wrap_free(void* block) { allochook::backend::countedFree(block); }
}

namespace allochook {
namespace backend {
void* realMalloc(std::size_t size) { return __real_malloc(size); }
void* realCalloc(std::size_t count, std::size_t size) { return __real_calloc(count, size); }
void* realRealloc(void* block, std::size_t size) { return __real_realloc(block, size); }
void realFree(void* block) { __real_free(block); }
}  // namespace backend

MallocScope mallocScope() { return MallocScope::StaticCode; }
}  // namespace allochook
