// SPDX-License-Identifier: MIT
// The walker skeleton shared by the three chunk walkers. Internal to the importer.
#pragma once

#include "importer_core.h"

namespace import3ds {

// Reads the children of `parent` until its tally reaches its length, the file ends or the
// import halts for memory, handing each child to `handle` and adding what the child
// consumed to the parent.
// `firstChild`, when given, is a child whose header the caller has already read; it is
// handled first instead of reading a header. With `printProgress`, a line is printed
// before every tenth child, counting the children of this call from 0.
template <typename Handler>
void ImporterCore::walkChildren(ChunkHeader& parent, const ChunkHeader* firstChild, bool printProgress,
                                 Handler&& handle) {
    if (depth_ >= MAX_CHUNK_DEPTH) {
        skipRest(parent);
        return;
    }
    ++depth_;
    ChunkHeader child;
    ChunkHeader* const parentRecord = current;
    current = &child;
    int32_t counter = 0;
    while (!ended_ && !halted_ && parent.consumed < parent.length) {
        if (printProgress) {
            if (counter % 10 == 0) say("Reading 3DS chunck(%d)...\n", counter);
            ++counter;
        }
        if (firstChild) {
            child = *firstChild;
            firstChild = nullptr;
        } else {
            readHeader(child);
        }
        handle(child);
        addConsumed(parent, child.consumed);
    }
    current = parentRecord;
    --depth_;
}

}  // namespace import3ds
