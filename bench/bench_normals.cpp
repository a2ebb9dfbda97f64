// SPDX-License-Identifier: MIT
// Vertex normals per face at 1k, 8k and 65k faces, against the memory traffic that no
// normal computation avoids: one pass that fetches the three corner positions of every face
// and adds them up. Both run on the same meshes in the same process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "bench_inputs/inputs.h"
#include "import3ds/model_importer.h"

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
    explicit GridModel(int64_t cells) {
        const GridSize g = gridFor(cells);
        model.objects.push_back(torusMesh(g.w, g.h));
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

}  // namespace

BENCHMARK(BM_Normals)->Name("normals")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GatherCorners)->Name("gather_corners")->Arg(1024)->Arg(8192)->Arg(65535)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
