// SPDX-License-Identifier: MIT
// Entry functions of the texture fuzzers (fuzz_texture, fuzz_sgi): each decodes one input and
// checks the image whatever the bytes were. Shared by the libFuzzer mains and the seed tool.
#pragma once

#include <cstddef>
#include <cstdint>

// Images above this many pixels are refused from their header, as the tools' budgets do;
// it keeps every decode within libFuzzer's memory limit.
const uint64_t FUZZ_TEXTURE_MAX_PIXELS = uint64_t{1} << 22;

// The first rule the decode broke, or null: a decoded image has positive sides within the
// budget and exactly width x height x 3 bytes, every one of them readable.
const char* textureProblem(const uint8_t* data, size_t size);  // decodeTexture: every format
const char* sgiProblem(const uint8_t* data, size_t size);      // decodeSgi alone
