// SPDX-License-Identifier: MIT
// scene-bench-model FILE [NODES]: writes largeAnimatedScene(NODES, default 1000) as a 3DS
// file, the scene of bench/scene-frames.sh.
#include <cstdio>
#include <cstdlib>

#include "writers3ds/keyframer_writer.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: scene-bench-model FILE [NODES]\n", stderr);
        return 2;
    }
    const int nodes = argc == 3 ? std::atoi(argv[2]) : 1000;
    const std::vector<uint8_t> bytes = writeScene(largeAnimatedScene(nodes > 0 ? nodes : 1000));
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "scene-bench-model: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
