// SPDX-License-Identifier: MIT
// The three normal passes on the same torus grids (1k, 8k and 65k faces), in one process:
// the import's vertex normals, against the memory traffic that no normal computation avoids
// (one pass that fetches the three corner positions of every face and adds them up);
// smoothing-group normals with three mask layouts (one group for all faces, bands of 16
// rows in groups of their own so that seams split corners, masks drawn at random from
// single bits, two-bit masks and 0); crease-angle normals at the default angle. Then the
// import's and the smoothing-group normals over every object of the real files of Debian's
// s3d-data package that has smoothing masks, when the package is installed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_inputs/inputs.h"
#include "import3ds/face_groups.h"
#include "import3ds/model_importer.h"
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

// A one-object model holding the torus grid; releases its arrays when it goes.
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

int64_t minorFaultsNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_Normals(benchmark::State& state) {
    GridModel grid(state.range(0));
    auto importer = std::make_unique<ModelImporter>();  // holds a 200 KB skip area
    importer->setLog(nullptr);
    const int64_t faults = minorFaultsNow();
    for (auto _ : state) {
        importer->buildVertexNormals(grid.model);
        benchmark::DoNotOptimize(grid.mesh().normals);
        benchmark::ClobberMemory();
        delete[] grid.mesh().normals;
        grid.mesh().normals = nullptr;
    }
    // Page faults per call: the normals and working arrays, when the allocator hands back
    // pages it had returned to the system.
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(minorFaultsNow() - faults), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * grid.mesh().faceCount);
    state.counters["faces"] = grid.mesh().faceCount;
    state.counters["vertices"] = grid.mesh().vertexCount;
}

void addCorners(Vec3& sum, const MeshObject& m, int32_t f) {
    for (int32_t v : m.faces[f].vertex) {
        const Vec3 p = m.positions[v];
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
}

// Four independent sums, four faces a step, so that the pass is bound by fetching the
// corners and not by the latency of one chain of float additions.
void BM_GatherCorners(benchmark::State& state) {
    GridModel grid(state.range(0));
    const MeshObject& m = grid.mesh();
    for (auto _ : state) {
        Vec3 s0{0, 0, 0}, s1{0, 0, 0}, s2{0, 0, 0}, s3{0, 0, 0};
        int32_t f = 0;
        for (; f + 4 <= m.faceCount; f += 4) {
            addCorners(s0, m, f);
            addCorners(s1, m, f + 1);
            addCorners(s2, m, f + 2);
            addCorners(s3, m, f + 3);
        }
        for (; f < m.faceCount; ++f) addCorners(s0, m, f);
        benchmark::DoNotOptimize(s0);
        benchmark::DoNotOptimize(s1);
        benchmark::DoNotOptimize(s2);
        benchmark::DoNotOptimize(s3);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * m.faceCount);
    state.counters["faces"] = m.faceCount;
    state.counters["vertices"] = m.vertexCount;
}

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

BENCHMARK(BM_Normals)->Name("normals")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GatherCorners)->Name("gather_corners")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothingNormals)
    ->Name("smoothing_normals")
    ->ArgNames({"faces", "layout"})
    ->ArgsProduct({{1024, 8192, 65535}, {ONE_GROUP, BANDS, RANDOM}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreaseNormals)->Name("crease_normals")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealImportNormals)->Name("import_normals/s3d-data")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealSmoothingNormals)->Name("smoothing_normals/s3d-data")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
