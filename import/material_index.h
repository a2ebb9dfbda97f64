// SPDX-License-Identifier: MIT
// Finds a material by name in time independent of the number of materials. Internal to the
// importer: each FACE_MATERIAL looks its name up, and with a linear search a file of N
// materials and N groups would cost N^2 string comparisons.
#pragma once

#include <cstdint>

#include "import3ds/model.h"

namespace import3ds {

class MaterialIndex {
public:
    MaterialIndex() = default;
    MaterialIndex(const MaterialIndex&) = delete;
    MaterialIndex& operator=(const MaterialIndex&) = delete;
    ~MaterialIndex() { delete[] slots_; }

    // The index of the first material of the model named `name` (byte for byte, letter
    // case counts), or -1. Materials are taken into the index on the first lookup after
    // they were appended: lookups happen inside named objects, where every material
    // appended so far is complete. Should the table fail to grow, it searches linearly.
    int32_t find(const Model& model, const char* name);
    void clear();
    // The same answer by a linear search, for an importer that has no index.
    static int32_t search(const Model& model, const char* name);

private:
    bool grow(const Model& model, uint32_t wanted);
    void insert(const Model& model, int32_t index);

    int32_t* slots_ = nullptr;  // open addressing: a material index, or -1 for an empty slot
    uint32_t capacity_ = 0;     // a power of two, at least twice the materials indexed
    uint32_t indexed_ = 0;      // materials 0..indexed_-1 are in the table
};

}  // namespace import3ds
