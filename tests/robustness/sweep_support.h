// SPDX-License-Identifier: MIT
// Helpers of the robustness sweeps: file lists, the chunk headers of a 3DS file, and
// deterministic damage (truncations and corruptions) to feed the fuzzers' checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Regular files in `dir` whose names end in `suffix` (any letter case), sorted.
std::vector<std::string> filesWithSuffix(const std::string& dir, const std::string& suffix);

struct HeaderAt {
    size_t offset;
    uint16_t id;
    uint32_t length;
};

// Every chunk header reachable through the containers of the chunk catalogue, in file order.
// Stops at the first header whose length does not fit its parent.
std::vector<HeaderAt> chunkHeaders(const std::vector<uint8_t>& file);

// Lengths of the prefixes to try: every length up to `allUpTo` bytes, else the first 64
// lengths and `spread` lengths evenly spread over the rest.
std::vector<size_t> truncationLengths(size_t size, size_t allUpTo, size_t spread);

// `count` damaged copies of `original`, made from `seed`: one random byte, a run of random
// bytes, bytes deleted or inserted, and, where `headers` are given, a chunk's length, its
// identifier or its 16-bit count replaced by an edge value. `visit` gets each copy and a
// description of the damage.
using DamageVisitor = std::function<void(const std::vector<uint8_t>&, const std::string&)>;
void forEachCorruption(const std::vector<uint8_t>& original, const std::vector<HeaderAt>& headers, int count,
                       uint32_t seed, const DamageVisitor& visit);

// The same for fixed fields of a binary header: `fields` holds (offset, width in bytes).
struct FieldAt {
    size_t offset;
    int width;  // 2 or 4
};
void forEachFieldCorruption(const std::vector<uint8_t>& original, const std::vector<FieldAt>& fields, int count,
                            uint32_t seed, const DamageVisitor& visit);
