// SPDX-License-Identifier: MIT
// The converter's benchmark helper (bench/convert-figures.sh):
//   convert-bench inputs DIR          writes the benchmark models into DIR, and a 256 x 256
//                                     bitmap for each material of fifty_textured
//   convert-bench floor FILE BYTES OUT  imports FILE as 3ds-convert does (face groups,
//                                     material details, keyframer) and writes BYTES bytes to
//                                     OUT once: the least a conversion of FILE into an output
//                                     of that size can cost
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "writers3ds/bmp_writer.h"
#include "import3ds/model_importer.h"
#include "bench_inputs/inputs.h"

using namespace import3ds;

namespace {

int writeInputs(const std::string& dir) {
    const std::vector<InputFile> inputs = writeModelInputs(dir);
    if (inputs.empty()) return 1;
    std::vector<uint8_t> rgb(size_t{256} * 256 * 3);
    for (int k = 0; k < 50; ++k) {
        for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(k) * 31) >> 3);
        if (!writeBmp24(dir + "/skin" + std::to_string(k) + ".bmp", 256, 256, rgb)) return 1;
    }
    for (const InputFile& input : inputs) std::printf("%s %s %llu\n", input.name.c_str(), input.path.c_str(),
                                                      static_cast<unsigned long long>(input.bytes));
    return 0;
}

int floor(const char* path, unsigned long long bytes, const char* out) {
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.setKeepFaceGroups(true);
    importer.setKeepMaterialDetails(true);
    importer.setKeepKeyframer(true);
    if (!importer.importFile(model, path)) return 1;
    // The output's bytes, written once from a buffer the size of the largest write the
    // converter makes (one object's block), as the writer streams them.
    std::vector<uint8_t> block(size_t{4} << 20, 0x5A);
    FILE* file = std::fopen(out, "wb");
    if (file == nullptr) return 1;
    for (unsigned long long left = bytes; left > 0;) {
        const size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
        if (std::fwrite(block.data(), 1, n, file) != n) return 1;
        left -= n;
    }
    const bool ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    std::fclose(file);
    freeModelArrays(model);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "inputs") == 0) return writeInputs(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "floor") == 0) return floor(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
    std::fprintf(stderr, "usage: convert-bench inputs DIR | floor FILE BYTES OUT\n");
    return 2;
}
