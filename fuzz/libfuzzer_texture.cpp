// SPDX-License-Identifier: MIT
// libFuzzer target: the fuzzer's bytes as a texture file of any format (BMP, SGI, PNG, JPEG,
// GIF, TGA), through decodeTexture as the tools call it.
#include <cstdio>
#include <cstdlib>

#include "texture_checks/texture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* problem = textureProblem(data, size)) {
        std::fprintf(stderr, "fuzz_texture: %s\n", problem);
        std::abort();
    }
    return 0;
}
