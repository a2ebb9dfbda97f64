// SPDX-License-Identifier: MIT
// Loads a 3DS model from bytes in memory, as they come out of an archive or off a network.
#include <import3ds/load.h>

#include <cstdio>
#include <iterator>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);  // stands for the archive
    if (!in) return 1;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    import3ds::LoadOptions options;
    options.name = argv[1];  // what the message calls the model
    import3ds::LoadResult result = import3ds::loadBytes(bytes.data(), bytes.size(), options);
    if (!result.ok()) {
        std::fprintf(stderr, "%s (error number %d)\n", result.message(), result.systemError());
        if (result.model().objectCount == 0) return 1;  // nothing to show; else show what was read
    }
    import3ds::Model model = result.release();  // the caller owns it from here on
    std::printf("%d objects, first: %s\n", model.objectCount, model.objectCount ? model.objects[0].name : "-");
    import3ds::freeModelArrays(model);
    return result.ok() ? 0 : 1;
}
