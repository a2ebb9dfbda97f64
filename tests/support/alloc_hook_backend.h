// SPDX-License-Identifier: MIT
// Between the hook's core (alloc_hook.cpp) and the two ways of reaching the C library's
// allocator (alloc_hook_entries.cpp, built once wrapped and once interposed): it defines the
// real* functions and routes the malloc family through the counted* ones.
#pragma once

#include <cstddef>

namespace allochook::backend {

// The C library's own allocator, never counted.
void* realMalloc(std::size_t size);
void* realCalloc(std::size_t count, std::size_t size);
void* realRealloc(void* block, std::size_t size);
void realFree(void* block);

// The malloc family as the program sees it: counted, refused while armed.
void* countedMalloc(std::size_t size);
void* countedCalloc(std::size_t count, std::size_t size);
void* countedRealloc(void* block, std::size_t size);
void countedFree(void* block);

}  // namespace allochook::backend
