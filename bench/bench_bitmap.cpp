// SPDX-License-Identifier: MIT
// Bitmap decoding per pixel, against a plain copy of the decoded pixels: the least that
// handing over width x height x 3 bytes costs. Both from memory, so no file reading
// is measured; the file-based load is measured on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap3ds/bitmap_loader.h"
#include "bench_inputs/inputs.h"

namespace {

// Times bitmap decoding from memory, loading of the same bytes from a file, and a malloc plus
// memcpy as the floor. main writes each input to a temporary directory, registers its benchmarks
// and only then runs them, so the directory has to stay until the run is over. Both decoding paths
// hand over a record and a separate pixel block, which releaseImage frees, pixels first because
// their pointer lives in the record.
void releaseImage(BitmapImage* image) {
    if (!image) return;
    std::free(image->data);
    std::free(image);
}

// The cast comes before the multiplication, so the product is formed in 64 bits.
int64_t pixelsOf(const BitmapInput& in) { return static_cast<int64_t>(in.width) * in.height; }

void BM_Decode(benchmark::State& state, const BitmapInput& in) {
    for (auto _ : state) {
        BitmapImage* image = decodeBitmap(in.bytes.data(), in.bytes.size());
        if (!image) {
            state.SkipWithError("decodeBitmap rejected the input");
            break;
        }
        benchmark::DoNotOptimize(image->data);
        benchmark::ClobberMemory();
        // Freed inside the timed loop, as BM_Memcpy frees its block, so both times include the
        // release.
        releaseImage(image);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixelsOf(in));
    // Counts decoded bytes, not file bytes, so the rate compares directly with BM_Memcpy's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixelsOf(in) * 3);
    state.counters["file_bytes"] = static_cast<double>(in.bytes.size());
}

// Copy of the decoded size into a block allocated per iteration, as the decoder must deliver.
void BM_Memcpy(benchmark::State& state, int64_t pixels) {
    // For 2048 x 2048 this is 4,194,304 pixels, hence 12,582,912 bytes.
    const size_t bytes = static_cast<size_t>(pixels) * 3;
    // Filled before the loop, so the source's pages are already touched when timing starts.
    std::vector<unsigned char> source(bytes, 0x5A);
    for (auto _ : state) {
        auto* target = static_cast<unsigned char*>(std::malloc(bytes));
        std::memcpy(target, source.data(), bytes);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        std::free(target);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_LoadFile(benchmark::State& state, const std::string& path, int64_t pixels) {
    for (auto _ : state) {
        BitmapImage* image = auxDIBImageLoadA(path.c_str());
        if (!image) {
            state.SkipWithError("auxDIBImageLoadA failed");
            break;
        }
        benchmark::DoNotOptimize(image->data);
        releaseImage(image);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const std::vector<BitmapInput> inputs = makeBitmapInputs();
    const std::string dir = makeTempDir();
    if (dir.empty()) {
        std::fprintf(stderr, "cannot make a directory for the bitmap files\n");
        return 1;
    }
    for (const BitmapInput& in : inputs) {
        const std::string path = dir + "/" + in.name + ".bmp";
        if (!writeBytes(path, in.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            removeDir(dir);
            return 1;
        }
        benchmark::RegisterBenchmark(("decode/" + in.name).c_str(), BM_Decode, in)->Unit(benchmark::kMicrosecond);
        // path ends with this pass of the loop; the registered benchmark holds its own copy.
        benchmark::RegisterBenchmark(("load_file/" + in.name).c_str(), BM_LoadFile, path, pixelsOf(in))
            ->Unit(benchmark::kMicrosecond);
    }
    // The name is fixed but the size comes from the first input, so they agree only while that
    // input is 2048x2048.
    benchmark::RegisterBenchmark("memcpy_pixels/2048x2048", BM_Memcpy, pixelsOf(inputs.front()))
        ->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeDir(dir);
    return 0;
}
