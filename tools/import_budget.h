// The memory budget of the tools that open strangers' files (3ds-inspect, 3ds-snapshot):
// what an import may allocate for its model unless the command line says otherwise. No GL.
//
// The rule: 64 bytes per byte of the file plus 64 MiB, at most 1 GiB. A valid file's model
// needs at most about 5 x its size (its arrays and their normals) plus a few records, so
// only files built to amplify memory (a million empty objects in 6 MB) reach the budget.
// The 1 GiB cap keeps a 64 MB hostile file's import within about a second.
#pragma once

#include <cstdint>

constexpr uint64_t BUDGET_BYTES_PER_FILE_BYTE = 64;
constexpr uint64_t BUDGET_BASE_BYTES = uint64_t{64} << 20;
constexpr uint64_t BUDGET_MAX_BYTES = uint64_t{1} << 30;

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
