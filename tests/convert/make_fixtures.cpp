// SPDX-License-Identifier: MIT
// convert-fixtures DIR: writes the converter's fixtures (convert_fixtures.h) into DIR and
// their names, one a line, to standard output; hostile ones with --hostile.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "convert_fixtures/convert_fixtures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: convert-fixtures DIR [--hostile]\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    if (argc > 2 && std::strcmp(argv[2], "--hostile") == 0) {
        for (const std::string& path : writeHostileFixtures(dir)) std::printf("%s\n", path.c_str());
        return 0;
    }
    for (const ConvertFixture& fixture : convertFixtures()) {
        if (!writeConvertFixture(dir, fixture.name)) {
            std::fprintf(stderr, "convert-fixtures: cannot write %s\n", fixture.name.c_str());
            return 1;
        }
        std::printf("%s/%s.3ds\n", dir.c_str(), fixture.name.c_str());
    }
    return 0;
}
