// SPDX-License-Identifier: MIT
// Counts the heap allocations of one import per file and sets them against the file's
// chunks and the model's arrays. An import that allocated per chunk would show allocations
// growing with the chunk count; one that allocates per array stays at the array count plus
// the normals' working array of each object, the growth of the two lists and a few fixed
// blocks (the stdio buffer, the importer's records).
//
// Prints one line per file and a verdict line per check:
//   RESULT <check> <value> <limit> PASS|MISS
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_hook/alloc_hook.h"
#include "import3ds/chunk_catalog.h"
#include "import3ds/little_endian.h"
#include "bench_inputs/inputs.h"
#include "test_support/whole_file.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

// Fixed allowance per import: the FILE record and its buffer, the importer's chunk records,
// and slack for the C library's own bookkeeping.
constexpr uint64_t FIXED_BLOCKS = 16;

uint64_t allocationsNow() {
    const allochook::Counts c = allochook::counts();
    return c.news + c.mallocs;
}

// Counts the chunk headers that a walk of the file meets: every chunk, and the children of
// the chunks that the importer walks into. Independent of the importer's code.
uint64_t countChunks(const std::vector<uint8_t>& d, size_t begin, size_t end) {
    uint64_t count = 0;
    size_t at = begin;
    while (at + 6 <= end) {
        const uint32_t length = loadLe32(d.data() + at + 2);
        if (length < 6 || length > end - at) break;
        ++count;
        const auto id = static_cast<uint16_t>(loadLe16(d.data() + at));
        const ChunkInfo* info = findChunk(id);
        size_t nested = 0;
        if (info && info->importer == ImporterUse::Reads && nestedChunksOffset(id, d.data() + at + 6, length - 6, nested))
            count += countChunks(d, at + 6 + nested, at + length);
        at += length;
    }
    return count;
}

struct Count {
    uint64_t chunks = 0;
    uint64_t objects = 0;
    uint64_t materials = 0;
    uint64_t arrays = 0;       // non-null arrays of the model after the import
    uint64_t allocations = 0;  // during importFile only
    uint64_t allowed = 0;
};

uint64_t log2Ceil(uint64_t n) {
    uint64_t bits = 0;
    while ((uint64_t{1} << bits) < n) ++bits;
    return bits;
}

Count measure(const std::string& path) {
    Count c;
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes);
    c.chunks = countChunks(bytes, 0, bytes.size());
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    const uint64_t before = allocationsNow();
    importer.importFile(model, path.c_str());
    c.allocations = allocationsNow() - before;
    c.objects = static_cast<uint64_t>(model.objectCount);
    c.materials = static_cast<uint64_t>(model.materialCount);
    for (const MeshObject& o : model.objects) {
        for (const void* array : {static_cast<const void*>(o.positions), static_cast<const void*>(o.normals),
                                  static_cast<const void*>(o.texCoords), static_cast<const void*>(o.faces)}) {
            c.arrays += array != nullptr ? 1 : 0;
        }
    }
    // Per object one working array for the face normals; per list one reallocation each time
    // it doubles.
    c.allowed = c.arrays + c.objects + log2Ceil(c.objects + 1) + log2Ceil(c.materials + 1) + FIXED_BLOCKS;
    freeModelArrays(model);
    return c;
}

bool verdict(const std::string& check, double value, double limit) {
    const bool pass = value <= limit;
    std::printf("RESULT %s %.4g %.4g %s\n", check.c_str(), value, limit, pass ? "PASS" : "MISS");
    return pass;
}

}  // namespace

int main() {
    const std::string dir = makeTempDir();
    std::vector<InputFile> files = dir.empty() ? std::vector<InputFile>{} : writeModelInputs(dir);
    if (files.empty()) {
        std::fprintf(stderr, "cannot write the benchmark inputs\n");
        removeDir(dir);
        return 1;
    }
    const std::string fewer = dir + "/skip0.3ds", more = dir + "/skip20000.3ds";
    constexpr int extraChunks = 20000;
    if (!writeBytes(fewer, skippedScene(0)) || !writeBytes(more, skippedScene(extraChunks))) {
        std::fprintf(stderr, "cannot write the benchmark inputs\n");
        removeDir(dir);
        return 1;
    }
    const std::vector<InputFile> real = s3dDataFiles();
    files.insert(files.end(), real.begin(), real.end());

    std::printf("counting %s\n",
                allochook::mallocScope() == allochook::MallocScope::Process
                    ? "malloc, calloc and realloc calls (operator new included)"
                    : "operator new calls and the malloc, calloc and realloc calls of the code linked statically");
    std::printf("%-24s %10s %8s %8s %8s %8s %8s %8s\n", "file", "bytes", "chunks", "objects", "arrays", "allocs",
                "others", "allowed");
    bool ok = true;
    uint64_t worstExcess = 0;
    std::string worstFile;
    for (const InputFile& f : files) {
        const Count c = measure(f.path);
        // others: allocations that are not one of the model's arrays.
        const long long others = static_cast<long long>(c.allocations) - static_cast<long long>(c.arrays);
        std::printf("%-24s %10llu %8llu %8llu %8llu %8llu %8lld %8llu\n", f.name.c_str(),
                    static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(c.chunks),
                    static_cast<unsigned long long>(c.objects), static_cast<unsigned long long>(c.arrays),
                    static_cast<unsigned long long>(c.allocations), others,
                    static_cast<unsigned long long>(c.allowed));
        if (c.allocations > c.allowed && c.allocations - c.allowed > worstExcess) {
            worstExcess = c.allocations - c.allowed;
            worstFile = f.name;
        }
        ok = ok && c.allocations <= c.allowed;
    }
    if (!worstFile.empty()) std::printf("largest excess over the allowance: %s\n", worstFile.c_str());
    ok = verdict("allocs_over_allowance_all_files", static_cast<double>(worstExcess), 0) && ok;

    const Count a = measure(fewer), b = measure(more);
    std::printf("skipped chunks: %llu chunks -> %llu allocations; %llu chunks -> %llu allocations\n",
                static_cast<unsigned long long>(a.chunks), static_cast<unsigned long long>(a.allocations),
                static_cast<unsigned long long>(b.chunks), static_cast<unsigned long long>(b.allocations));
    const double perChunk = (static_cast<double>(b.allocations) - static_cast<double>(a.allocations)) /
                            static_cast<double>(b.chunks - a.chunks);
    ok = verdict("allocs_per_skipped_chunk", perChunk, 0) && ok;

    removeDir(dir);
    return ok ? 0 : 2;
}
