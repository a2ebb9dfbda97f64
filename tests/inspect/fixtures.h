// SPDX-License-Identifier: MIT
// Small 3DS files built in code for the tool's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"

// One material "Wood" (200, 150, 90, bitmap "wood.bmp") and one object "Bed": four vertices,
// one face (0, 1, 2) so that vertex 3 is unused, texture coordinates, and a keyframer block.
Scene sampleScene();

struct NamedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Files that break the format in the ways that matter to a reader: truncation, lengths
// below 6, past the parent or the file, 0xFFFFFFFF, deep nesting, counts beyond the
// payload, face indices beyond the vertices, names without NUL, a wrong first chunk.
std::vector<NamedFile> hostileFiles();

// count chunks of the given container identifier nested in one another inside
// PRIMARY { EDITOR_BLOCK { mesh version, NAMED_OBJECT "deep" { ... } } }.
std::vector<uint8_t> deeplyNested(uint16_t id, int count);
