// SPDX-License-Identifier: MIT
// Small 3DS files and their textures, written by our own writers, that show what the
// converter must carry: smoothing group 0 and overlapping bits, several material groups,
// textures found only by letter case, folder or another extension, BMP, TGA and SGI
// textures, a missing texture, corners past 65535, values that are not numbers.
#pragma once

#include <string>
#include <vector>

struct ConvertFixture {
    std::string name;       // the 3DS file's name without ".3ds"
    int texturesFound = 0;  // materials whose bitmap the lookup must find
    int texturesMissing = 0;
};

// The table of fixtures.
const std::vector<ConvertFixture>& convertFixtures();

// Writes fixture `name` (of the table, or "inches": a box with a master scale of 0.0254) as DIR/NAME.3ds with its textures beside it (or in DIR/textures/).
// False when a file cannot be written.
bool writeConvertFixture(const std::string& dir, const std::string& name);

// Hostile variants (cut short, lengths past their parents, garbage): DIR/hostile-N.3ds.
std::vector<std::string> writeHostileFixtures(const std::string& dir);
