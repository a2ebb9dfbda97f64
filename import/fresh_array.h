// SPDX-License-Identifier: MIT
// Arrays that the import fills right after making them. Internal to the importer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace import3ds {

// Faults in, with one call, every whole page of a block about to be written in full: where
// measured, that costs about two thirds of the faults the first writes would take one by
// one (docs/performance.md). Small blocks, blocks already in memory and systems without the
// call are left alone; the contents never change.
void prefaultPages(void* data, size_t bytes);

// `count` entries made with array new and not zeroed (the caller writes or zeroes every
// one), their pages faulted in; null when memory is short.
template <typename T>
T* newUnzeroedArray(size_t count) {
    T* array = new (std::nothrow) T[count];
    if (array) prefaultPages(array, count * sizeof(T));
    return array;
}

// Zeroes bytes [got, size) of `data`: what a short read left unwritten, the rest of a
// partial record included.
void zeroTail(void* data, size_t got, size_t size);

}  // namespace import3ds
