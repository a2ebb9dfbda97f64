// SPDX-License-Identifier: MIT
// Seed inputs for the fuzzers and the replay test, all made by our own writers: whole
// scenes, the structural corner cases the walkers handle, and inputs that break one limit
// each, so that mutation starts next to every guard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SeedFile {
    std::string name;            // file name, with extension
    std::vector<uint8_t> bytes;
    bool wellFormed = false;     // a valid file: importFile (decodeBitmap) must accept it
};

std::vector<SeedFile> importSeeds();
std::vector<SeedFile> bitmapSeeds();
