// SPDX-License-Identifier: MIT
// The chunk tree of a 3DS file as it stands in the file, one chunk a line. A walker of its
// own over the file's bytes, independent of the importer: it enters every chunk known to
// hold nested chunks, including those the importer skips, and never reads outside the file.
#pragma once

#include <cstdio>

// Chunks nest at most this deep in the listing (PRIMARY is depth 0); a chunk at the last
// depth is listed, its nested chunks are not. Real files nest six levels; the limit bounds
// the walker's recursion whatever a file claims.
constexpr int MAX_TREE_DEPTH = 32;

enum class TreeStatus {
    Listed,      // the file begins with a PRIMARY chunk header
    NotPrimary,  // listed, but the file does not begin with a whole PRIMARY header
    CannotOpen,  // cannot be opened or its size cannot be found; nothing written
    NotRegularFile,  // a directory, named pipe, socket or device: not opened for reading,
                     // as the import refuses it; nothing written
};

// Opens the file as the import does (import3ds/regular_file.h). For NotRegularFile,
// `notRegularKind` (when given) receives what the name is: "a named pipe", "a directory"...
TreeStatus printChunkTree(const char* path, FILE* out, const char** notRegularKind = nullptr);
