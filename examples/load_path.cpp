// SPDX-License-Identifier: MIT
// Loads the 3DS file named on the command line and prints what it holds.
#include <import3ds/load.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_path FILE.3ds\n");
        return 2;
    }
    import3ds::LoadOptions options;
    options.memoryLimit = 512u << 20;  // refuse models above 512 MiB
    const import3ds::LoadResult result = import3ds::load(argv[1], options);
    if (!result.ok()) std::fprintf(stderr, "%s\n", result.message());
    long faces = 0;
    for (const import3ds::MeshObject& object : result.model().objects) faces += object.faceCount;
    std::printf("%d objects, %d materials, %ld faces\n", result.model().objectCount, result.model().materialCount,
                faces);
    return result.ok() ? 0 : 1;
}  // the result releases the model here
