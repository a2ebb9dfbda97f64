// SPDX-License-Identifier: MIT
// Writes the material fixtures (material_fixtures.h) into a folder, for the contact sheet.
//
//   material-fixtures DIR
#include <cstdio>
#include <string>

#include "material_fixtures/material_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: material-fixtures DIR\n");
        return 2;
    }
    std::string error;
    if (!writeMaterialFixtures(argv[1], error)) {
        std::fprintf(stderr, "material-fixtures: %s\n", error.c_str());
        return 1;
    }
    for (const FixtureInfo& f : materialFixtures()) std::printf("%s\t%s\n", f.file, f.shows);
    return 0;
}
