// SPDX-License-Identifier: MIT
// libFuzzer target: the fuzzer's bytes as an SGI image, straight into our decoder.
#include <cstdio>
#include <cstdlib>

#include "texture_checks/texture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const char* problem = sgiProblem(data, size)) {
        std::fprintf(stderr, "fuzz_sgi: %s\n", problem);
        std::abort();
    }
    return 0;
}
