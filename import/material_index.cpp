// SPDX-License-Identifier: MIT
#include "material_index.h"

#include <cstring>
#include <new>

namespace import3ds {

namespace {

// FNV-1a over the name's bytes up to the NUL.
uint32_t nameHash(const char* name) {
    uint32_t h = 2166136261u;
    // Bytes are taken as unsigned, so a character above 127 enters as 128..255 rather than as a
    // negative number that would flip the upper bits of the hash. The product wraps modulo 2^32.
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) h = (h ^ *p) * 16777619u;
    return h;
}

}  // namespace

// Resets indexed_ along with the table, so the next find takes the materials in again from 0. The
// slots hold bare indices, which mean nothing for another model's list; importFile therefore calls
// this before it reads.
void MaterialIndex::clear() {
    delete[] slots_;
    slots_ = nullptr;
    capacity_ = 0;
    indexed_ = 0;
}

// At least half the slots stay empty, which is what ends the probe loops in insert and find. For
// 100 materials, 64 doubles to 128 and then, as 128 < 200, to 256. When the allocation fails, the
// old table and indexed_ are untouched.
bool MaterialIndex::grow(const Model& model, uint32_t wanted) {
    uint32_t capacity = capacity_ ? capacity_ : 64;
    while (capacity < 2 * wanted) capacity *= 2;
    if (capacity == capacity_) return true;
    int32_t* slots = new (std::nothrow) int32_t[capacity];
    if (!slots) return false;
    for (uint32_t i = 0; i < capacity; ++i) slots[i] = -1;
    delete[] slots_;
    slots_ = slots;
    capacity_ = capacity;
    // Re-inserted in ascending order, so the first of equal names keeps its place.
    const uint32_t indexed = indexed_;
    for (uint32_t i = 0; i < indexed; ++i) insert(model, static_cast<int32_t>(i));
    return true;
}

void MaterialIndex::insert(const Model& model, int32_t index) {
    const char* name = model.materials[static_cast<size_t>(index)].name;
    // The capacity is a power of two, so the mask replaces a modulo and wraps the probe from the
    // last slot to slot 0.
    for (uint32_t slot = nameHash(name) & (capacity_ - 1);; slot = (slot + 1) & (capacity_ - 1)) {
        if (slots_[slot] < 0) {
            slots_[slot] = index;
            return;
        }
        // A later material of a name already indexed is never the first match.
        if (std::strcmp(model.materials[static_cast<size_t>(slots_[slot])].name, name) == 0) return;
    }
}

int32_t MaterialIndex::search(const Model& model, const char* name) {
    const auto materials = static_cast<uint32_t>(model.materials.size());
    for (uint32_t i = 0; i < materials; ++i)
        if (std::strcmp(model.materials[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t MaterialIndex::find(const Model& model, const char* name) {
    const auto materials = static_cast<uint32_t>(model.materials.size());
    if (indexed_ < materials) {
        // indexed_ stays behind here, so the next lookup tries to grow again.
        if (!grow(model, materials)) return search(model, name);
        for (; indexed_ < materials; ++indexed_) insert(model, static_cast<int32_t>(indexed_));
    }
    // No table exists until a first material is indexed; without this test the mask would be
    // UINT32_MAX and slots_ null.
    if (capacity_ == 0) return -1;
    for (uint32_t slot = nameHash(name) & (capacity_ - 1); slots_[slot] >= 0; slot = (slot + 1) & (capacity_ - 1)) {
        const int32_t index = slots_[slot];
        if (std::strcmp(model.materials[static_cast<size_t>(index)].name, name) == 0) return index;
    }
    return -1;
}

}  // namespace import3ds
