// SPDX-License-Identifier: MIT
// Smoothing-group normals (and crease-angle normals) against the import's vertex normals on the same torus grids
// (1k, 8k and 65k faces), in the same process. Three mask layouts: one group for all
// faces, bands of 16 rows in groups of their own (seams split corners), and masks drawn
// at random from single bits, two-bit masks and 0 (flat). Then the same pair over every
// object of the real files of Debian's s3d-data package that has smoothing masks, when the
// package is installed.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "import3ds/face_groups.h"
#include "import3ds/model_importer.h"
#include "bench_inputs/inputs.h"
#include "mesh3ds/crease_normals.h"
#include "mesh3ds/smoothing_normals.h"

using namespace import3ds;

namespace {

GridSize gridFor(int64_t cells) {
    for (const GridSize& g : normalGridSizes()) {
        if (g.cells() == cells) return g;
    }
    return normalGridSizes().front();
}

struct GridModel {
    Model model;
    GridSize size;
    explicit GridModel(int64_t cells) : size(gridFor(cells)) {
        model.objects.push_back(torusMesh(size.w, size.h));
        model.objectCount = 1;
    }
    ~GridModel() { freeModelArrays(model); }
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;
    MeshObject& mesh() { return model.objects[0]; }
};

enum Layout { ONE_GROUP, BANDS, RANDOM };

std::vector<uint32_t> masksFor(const GridModel& grid, Layout layout) {
    const auto faces = static_cast<size_t>(grid.size.cells());
    std::vector<uint32_t> masks(faces, 1);
    std::mt19937 random(3);
    const uint32_t choices[] = {1, 2, 4, 3, 6, 0};
    for (size_t f = 0; f < faces; ++f) {
        if (layout == BANDS) masks[f] = 1u << (f / static_cast<size_t>(grid.size.w) / 16 % 32);
        if (layout == RANDOM) masks[f] = choices[random() % 6];
    }
    return masks;
}

void BM_ImportNormals(benchmark::State& state) {
    GridModel grid(state.range(0));
    auto importer = std::make_unique<ModelImporter>();  // holds a 200 KB skip area
    importer->setLog(nullptr);
    for (auto _ : state) {
        importer->buildVertexNormals(grid.model);
        benchmark::DoNotOptimize(grid.mesh().normals);
        benchmark::ClobberMemory();
        delete[] grid.mesh().normals;
        grid.mesh().normals = nullptr;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.mesh().faceCount);
}

void BM_SmoothingNormals(benchmark::State& state) {
    GridModel grid(state.range(0));
    const std::vector<uint32_t> masks = masksFor(grid, static_cast<Layout>(state.range(1)));
    uint32_t drawVertices = 0;
    for (auto _ : state) {
        SmoothedCorners corners;
        if (!smoothingGroupNormals(grid.mesh(), masks.data(), corners)) state.SkipWithError("out of memory");
        drawVertices = corners.vertexCount;
        benchmark::DoNotOptimize(corners.normals.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.mesh().faceCount);
    state.counters["draw_vertices"] = drawVertices;
}

// Crease-angle normals (objects without smoothing groups) on the same grids, at the default
// angle: beside the smoothing-group normals, what the file mode and model pictures add for
// such an object.
void BM_CreaseNormals(benchmark::State& state) {
    GridModel grid(state.range(0));
    uint32_t drawVertices = 0;
    for (auto _ : state) {
        SmoothedCorners corners;
        if (!creaseAngleNormals(grid.mesh(), DEFAULT_CREASE_DEGREES, corners)) state.SkipWithError("out of memory");
        drawVertices = corners.vertexCount;
        benchmark::DoNotOptimize(corners.normals.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.mesh().faceCount);
    state.counters["draw_vertices"] = drawVertices;
}

// The objects of the real files that carry smoothing masks, imported once with face groups.
struct RealObjects {
    std::vector<std::unique_ptr<Model>> models;
    std::vector<MeshObject*> objects;
    RealObjects() {
        for (const InputFile& file : s3dDataFiles()) {
            auto model = std::make_unique<Model>();
            ModelImporter importer;
            importer.setLog(nullptr);
            importer.setKeepFaceGroups(true);
            importer.importFile(*model, file.path.c_str());
            for (MeshObject& o : model->objects)
                if (o.faceGroups && o.faceGroups->masks && o.faceCount > 0) objects.push_back(&o);
            models.push_back(std::move(model));
        }
    }
    ~RealObjects() {
        for (auto& model : models) freeModelArrays(*model);
    }
    int64_t faces() const {
        int64_t n = 0;
        for (const MeshObject* o : objects) n += o->faceCount;
        return n;
    }
};

RealObjects& realObjects() {
    static RealObjects objects;
    return objects;
}

void BM_RealImportNormals(benchmark::State& state) {
    RealObjects& real = realObjects();
    if (real.objects.empty()) state.SkipWithError("no s3d-data files");
    auto importer = std::make_unique<ModelImporter>();
    importer->setLog(nullptr);
    Model one;
    one.objectCount = 1;
    one.objects.resize(1);
    for (auto _ : state) {
        for (MeshObject* o : real.objects) {
            one.objects[0] = *o;
            one.objects[0].normals = nullptr;
            one.objects[0].faceGroups = nullptr;  // the real object keeps its own
            importer->buildVertexNormals(one);
            benchmark::DoNotOptimize(one.objects[0].normals);
            delete[] one.objects[0].normals;
        }
    }
    one.objects.clear();  // the arrays belong to the real models
    one.objectCount = 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * real.faces());
    state.counters["objects"] = static_cast<double>(real.objects.size());
}

void BM_RealSmoothingNormals(benchmark::State& state) {
    RealObjects& real = realObjects();
    if (real.objects.empty()) state.SkipWithError("no s3d-data files");
    for (auto _ : state) {
        for (const MeshObject* o : real.objects) {
            SmoothedCorners corners;
            smoothingGroupNormals(*o, o->faceGroups->masks, corners);
            benchmark::DoNotOptimize(corners.normals.get());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * real.faces());
    state.counters["objects"] = static_cast<double>(real.objects.size());
}

}  // namespace

BENCHMARK(BM_RealImportNormals)->Name("import_normals/s3d-data")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealSmoothingNormals)->Name("smoothing_normals/s3d-data")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportNormals)->Name("import_normals")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothingNormals)
    ->Name("smoothing_normals")
    ->ArgNames({"faces", "layout"})
    ->ArgsProduct({{1024, 8192, 65535}, {ONE_GROUP, BANDS, RANDOM}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_CreaseNormals)->Name("crease_normals")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
