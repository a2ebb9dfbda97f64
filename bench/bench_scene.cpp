// SPDX-License-Identifier: MIT
// The scene evaluation's cost: every node of a large animated scene (largeAnimatedScene:
// chains of ten, three tracks of five keys each) at one frame, as the file mode does each
// frame while playing, and the preparation once per file. bench/viewer-files.sh sets the
// evaluation beside the file mode's frame time for the same scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "import3ds/model_importer.h"
#include "writers3ds/keyframer_writer.h"
#include "scene3ds/scene_evaluation.h"

using namespace import3ds;

namespace {

struct LoadedScene {
    Model model;
    explicit LoadedScene(int nodes) {
        const std::string path = "/tmp/bench_scene_" + std::to_string(getpid()) + ".3ds";
        const std::vector<uint8_t> bytes = writeScene(largeAnimatedScene(nodes));
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        ModelImporter importer;
        importer.setLog(nullptr);
        importer.setKeepKeyframer(true);
        importer.importFile(model, path.c_str());
        std::remove(path.c_str());
    }
    ~LoadedScene() { freeModelArrays(model); }
};

void BM_EvaluateScene(benchmark::State& state) {
    LoadedScene loaded(static_cast<int>(state.range(0)));
    SceneEvaluation scene;
    scene.prepare(loaded.model);
    float frame = 0;
    for (auto _ : state) {
        scene.evaluate(frame);
        benchmark::DoNotOptimize(scene.instances().data());
        frame = frame < 100 ? frame + 0.37f : 0;
    }
    state.counters["nodes"] = static_cast<double>(scene.nodeCount());
}
BENCHMARK(BM_EvaluateScene)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PrepareScene(benchmark::State& state) {
    LoadedScene loaded(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SceneEvaluation scene;
        scene.prepare(loaded.model);
        benchmark::DoNotOptimize(scene.instances().data());
    }
}
BENCHMARK(BM_PrepareScene)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
