// SPDX-License-Identifier: MIT
// The memory budget of the tools that open strangers' files (3ds-inspect, 3ds-snapshot):
// what an import may allocate for its model unless the command line says otherwise. No GL.
//
// The rule: 64 bytes per byte of the file plus 64 MiB, at most 256 MiB. A valid file's
// model holds at most about 2 x the file's bytes in arrays (positions and their normals,
// faces as 32-bit indices) plus a 304-byte record per object, so only files built to
// amplify memory (a million empty objects in 6 MB) or of several hundred thousand objects
// reach the budget. The cap keeps a thumbnail of a 64 MB file of nothing but small objects
// well under 2 s on a busy machine: records cost time as well as memory.
#pragma once

#include <cstdint>

constexpr uint64_t BUDGET_BYTES_PER_FILE_BYTE = 64;
constexpr uint64_t BUDGET_BASE_BYTES = uint64_t{64} << 20;
constexpr uint64_t BUDGET_MAX_BYTES = uint64_t{256} << 20;

// The default limit for a file of `fileBytes` bytes.
uint64_t defaultMemoryLimit(uint64_t fileBytes);

// What `--memory-limit BYTES` set, if anything; 0 bytes means no limit.
struct MemoryLimitOption {
    bool given = false;
    uint64_t bytes = 0;
};

// The limit for importing `path`: the option's when given, else the default for the file's
// size (the base alone when the size cannot be read; the import will then fail to open it).
uint64_t memoryLimitFor(const char* path, const MemoryLimitOption& option);

// A decimal byte count, digits only, at most 2^63. False on anything else.
bool parseByteCount(const char* text, uint64_t& bytes);
