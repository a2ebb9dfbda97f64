// SPDX-License-Identifier: MIT
#include "import_budget/import_budget.h"

#include <sys/stat.h>

// Sets an import's memory limit from the command line's byte count or, without one, from the
// file's size on disk.
uint64_t defaultMemoryLimit(uint64_t fileBytes) {
    // With the 256 MiB cap, room is 3 MiB; comparing against it first keeps the multiplication
    // below from overflowing on huge sizes.
    const uint64_t room = (BUDGET_MAX_BYTES - BUDGET_BASE_BYTES) / BUDGET_BYTES_PER_FILE_BYTE;
    if (fileBytes >= room) return BUDGET_MAX_BYTES;
    return BUDGET_BASE_BYTES + BUDGET_BYTES_PER_FILE_BYTE * fileBytes;
}

uint64_t memoryLimitFor(const char* path, const MemoryLimitOption& option) {
    if (option.given) return option.bytes;
    struct stat st;
    const bool sized = path && stat(path, &st) == 0 && st.st_size >= 0;
    return defaultMemoryLimit(sized ? static_cast<uint64_t>(st.st_size) : 0);
}

bool parseByteCount(const char* text, uint64_t& bytes) {
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const auto digit = static_cast<uint64_t>(*p - '0');
        // Tests before multiplying, so value * 10 + digit can reach 2^63 but never pass it or
        // wrap.
        if (value > ((uint64_t{1} << 63) - digit) / 10) return false;
        value = value * 10 + digit;
    }
    bytes = value;
    return true;
}
