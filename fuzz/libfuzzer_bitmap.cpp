// SPDX-License-Identifier: MIT
// libFuzzer target: the fuzzer's bytes as a bitmap file in memory.
#include "fuzz_checks/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzBitmapInput(data, size); }
