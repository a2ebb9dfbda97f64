// SPDX-License-Identifier: MIT
// Writing a finished file's bytes into the file a caller names, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes `size` bytes into the regular file `path` names, from its start, cuts it to that
// size and syncs it. The file itself is written (its inode stays): a program that made
// `path` and holds it open reads the bytes through its own handle, as one that opens `path`
// afterwards does. `path` is created (mode 0666 less the umask) when absent.
//
// On failure nothing partial stays at `path`: a file this call created is removed, one that
// existed is left empty. A name that is not a regular file (a named pipe, a device, a
// directory) is refused without waiting on it and left as it is. False, with the reason in
// `error`, on any failure.
bool writeBytesInPlace(const std::string& path, const uint8_t* bytes, size_t size, std::string& error);
