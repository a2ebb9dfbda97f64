// SPDX-License-Identifier: MIT
// The chunk catalogue: every chunk identifier this project has a name for, with what its
// payload holds before any nested chunks. The importer's names, the inspector's tree, the
// robustness sweeps and the benchmarks read this one table.
#pragma once

#include "import3ds/export.h"

#include <cstddef>
#include <cstdint>

#include "import3ds/chunk_ids.h"

namespace import3ds {

// Where a chunk's nested chunks begin in its payload.
enum class ChildStart : uint8_t {
    None,        // the payload is data only
    AtStart,     // nested chunks from the first payload byte on
    AfterName,   // a NUL-terminated name, then nested chunks
    AfterFaces,  // a u16 count n and n 8-byte face records, then nested chunks
    AfterFixed,  // ChunkInfo::fixedBytes of data, then nested chunks
};

// What the importer does with a chunk.
enum class ImporterUse : uint8_t {
    None,   // not one of chunk_ids.h: skipped as unknown
    Reads,  // its payload or its nested chunks are read
    Skips,  // known, skipped on purpose (the keyframer block)
};

struct ChunkInfo {
    uint16_t id;
    // Upper case for the chunks of chunk_ids.h, lower case for the others, so that a listing
    // tells the chunks the importer acts on from the rest.
    const char* name;
    ChildStart children;
    uint32_t fixedBytes;  // for ChildStart::AfterFixed
    ImporterUse importer;
};

// The whole table, sorted by identifier.
struct ChunkCatalog {
    const ChunkInfo* first;
    size_t count;
    const ChunkInfo* begin() const { return first; }
    const ChunkInfo* end() const { return first + count; }
};
IMPORT3DS_API ChunkCatalog chunkCatalog();

// The entry for `id`, or nullptr if the catalogue does not know it. chunkName (chunk_ids.h)
// gives the names of the importer's own chunks from this table.
IMPORT3DS_API const ChunkInfo* findChunk(uint16_t id);

// Where the nested chunks of a chunk with identifier `id` begin, as an offset into its
// payload of `size` bytes; false when it holds none or its leading data is cut short.
IMPORT3DS_API bool nestedChunksOffset(uint16_t id, const uint8_t* payload, size_t size, size_t& offset);

}  // namespace import3ds
