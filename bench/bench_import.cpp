// SPDX-License-Identifier: MIT
// Import of whole files against the floor of reading the same file: one fread of the whole
// file into freshly allocated memory. Also the fixed cost of one import of a tiny file
// against opening, reading and closing it with stdio.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_hook/alloc_hook.h"
#include "bench_inputs/inputs.h"
#include "import3ds/load.h"
#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {

uint64_t allocationsNow() {
    const allochook::Counts c = allochook::counts();
    return c.news + c.mallocs;
}

// Minor page faults of this process so far: each is the first touch of a fresh 4 KiB page.
int64_t minorFaultsNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void setFaultCounter(benchmark::State& state, int64_t faultsBefore) {
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(minorFaultsNow() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void importOnce(const char* path) {
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    const bool ok = importer.importFile(model, path);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(model.objects.data());
    freeModelArrays(model);
}

void countImportedModel(benchmark::State& state, const InputFile& file) {
    Model model;
    ModelImporter importer;
    importer.setLog(nullptr);
    importer.importFile(model, file.path.c_str());
    int64_t faces = 0;
    for (const MeshObject& o : model.objects) faces += o.faceCount;
    state.counters["objects"] = static_cast<double>(model.objectCount);
    state.counters["faces"] = static_cast<double>(faces);
    freeModelArrays(model);
}

void BM_Import(benchmark::State& state, const InputFile& file) {
    const uint64_t before = allocationsNow();
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) importOnce(file.path.c_str());
    setFaultCounter(state, faults);
    const uint64_t allocations = allocationsNow() - before;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes));
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    countImportedModel(state, file);
}

// The same import from bytes already in memory (loadBytes): no stdio copies, the bytes read
// where they lie.
void BM_LoadBytes(benchmark::State& state, const InputFile& file) {
    std::vector<uint8_t> bytes(static_cast<size_t>(file.bytes));
    FILE* f = std::fopen(file.path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        if (f) std::fclose(f);
        state.SkipWithError("cannot read input");
        return;
    }
    std::fclose(f);
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        LoadResult result = loadBytes(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(result.model().objects.data());
    }
    setFaultCounter(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes));
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
}

// The floor: everything the import reads, with one read into memory it has to allocate.
void BM_RawRead(benchmark::State& state, const InputFile& file) {
    const size_t size = static_cast<size_t>(file.bytes);
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        FILE* f = std::fopen(file.path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("cannot open input");
            break;
        }
        void* buffer = std::malloc(size ? size : 1);
        const size_t got = std::fread(buffer, 1, size, f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        std::free(buffer);
    }
    setFaultCounter(state, faults);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.bytes));
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
}

// What a page fault costs here: a fresh block of range(0) MiB, one byte written per 4 KiB
// page, released. The time per MiB is the fault cost that any fresh memory pays, the raw
// read's buffer and the model's arrays alike.
void BM_TouchFresh(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        auto* block = static_cast<volatile char*>(std::malloc(size));
        if (!block) {
            state.SkipWithError("out of memory");
            break;
        }
        for (size_t at = 0; at < size; at += page) block[at] = 1;
        std::free(const_cast<char*>(block));
    }
    setFaultCounter(state, faults);
    state.counters["MiB"] = static_cast<double>(state.range(0));
}

// The importer's one call for a fresh block's pages (its arrays of 256 KiB or more whose
// first page is not in memory), over the whole pages inside the block. Kernels before 5.14
// refuse it, and the pages then fault in as they are written.
void populatePages(char* block, size_t size, size_t page) {
#if defined(MADV_POPULATE_WRITE)
    const auto begin = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (begin + page - 1) & ~(page - 1), last = (begin + size) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)block, (void)size, (void)page;
#endif
}

// The same block with its pages faulted in by that call before the writes.
void BM_PopulateFresh(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        auto* block = static_cast<char*>(std::malloc(size));
        if (!block) {
            state.SkipWithError("out of memory");
            break;
        }
        populatePages(block, size, page);
        for (size_t at = 0; at < size; at += page) static_cast<volatile char*>(block)[at] = 1;
        std::free(block);
    }
    setFaultCounter(state, faults);
    state.counters["MiB"] = static_cast<double>(state.range(0));
}

// A mapping of 2 MiB pages (transparent huge pages asked for with madvise): what the model's
// arrays would cost if each were a huge-page block, which arrays below 2 MiB cannot be.
void BM_TouchFreshHuge(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            state.SkipWithError("out of memory");
            break;
        }
        madvise(map, size, MADV_HUGEPAGE);
        for (size_t at = 0; at < size; at += page) static_cast<volatile char*>(map)[at] = 1;
        munmap(map, size);
    }
    setFaultCounter(state, faults);
    state.counters["MiB"] = static_cast<double>(state.range(0));
}

// The same block written whole with memset: the fault cost plus the bandwidth of one pass.
void BM_ZeroFresh(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        void* block = std::malloc(size);
        if (!block) {
            state.SkipWithError("out of memory");
            break;
        }
        benchmark::DoNotOptimize(block);  // keeps the compiler from eliding the block
        std::memset(block, 0, size);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        std::free(block);
    }
    setFaultCounter(state, faults);
    state.counters["MiB"] = static_cast<double>(state.range(0));
}

// A tiny file opened, read whole into a stack buffer and closed: what any reader pays.
void BM_TinyStdio(benchmark::State& state, const InputFile& file) {
    char buffer[4096];
    for (auto _ : state) {
        FILE* f = std::fopen(file.path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("cannot open input");
            break;
        }
        const size_t got = std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // V3DS_BENCH_DIR keeps the generated inputs (for looking at them); by default they go to
    // a fresh temporary directory that is removed at the end.
    const char* keep = std::getenv("V3DS_BENCH_DIR");
    const std::string dir = keep ? std::string(keep) : makeTempDir();
    const std::vector<InputFile> generated = dir.empty() ? std::vector<InputFile>{} : writeModelInputs(dir);
    if (generated.empty()) {
        std::fprintf(stderr, "cannot write the benchmark inputs\n");
        if (!keep) removeDir(dir);
        return 1;
    }

    std::vector<InputFile> files = generated;
    const std::vector<InputFile> real = s3dDataFiles();
    if (real.empty()) std::fprintf(stderr, "s3d-data not installed: real files skipped\n");
    files.insert(files.end(), real.begin(), real.end());

    for (const InputFile& f : files) {
        benchmark::RegisterBenchmark(("import/" + f.name).c_str(), BM_Import, f)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("loadbytes/" + f.name).c_str(), BM_LoadBytes, f)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("rawread/" + f.name).c_str(), BM_RawRead, f)->Unit(benchmark::kMicrosecond);
    }
    for (const InputFile& f : generated) {
        if (f.name == "tiny") benchmark::RegisterBenchmark("stdio_open_read_close/tiny", BM_TinyStdio, f)->Unit(benchmark::kMicrosecond);
    }

    benchmark::RegisterBenchmark("touch_fresh", BM_TouchFresh)->Arg(96)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("zero_fresh", BM_ZeroFresh)->Arg(96)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("populate_fresh", BM_PopulateFresh)->Arg(96)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("touch_fresh_huge", BM_TouchFreshHuge)->Arg(96)->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!keep) removeDir(dir);
    return 0;
}
