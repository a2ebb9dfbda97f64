// What the tree walker knows about chunk identifiers beyond the importer's table: where a
// chunk's nested chunks begin, and descriptive names for common chunks the importer skips.
#pragma once

#include <cstdint>

enum class ChildStart {
    None,        // the payload is data only
    AtStart,     // nested chunks from the first payload byte on
    AfterName,   // a NUL-terminated name, then nested chunks
    AfterFaces,  // a u16 count n and n 8-byte face records, then nested chunks
    AfterFixed,  // a fixed number of data bytes (ChunkLayout::fixedBytes), then nested chunks
};

struct ChunkLayout {
    ChildStart start = ChildStart::None;
    uint32_t fixedBytes = 0;
};

ChunkLayout chunkLayout(uint16_t id);

// Name of a chunk that the importer's table does not know, in lower case so that the tree
// tells the chunks the importer acts on (upper case) from the others; nullptr if unknown.
const char* extraChunkName(uint16_t id);
