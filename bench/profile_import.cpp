// SPDX-License-Identifier: MIT
// Imports one file again and again (log off), for profilers: every sample then falls in the
// import, with nothing of a benchmark's set-up around it. Prints each import's time and
// page faults.
//
//   profile_import FILE [COUNT]      (COUNT defaults to 20)
//   perf record -g build/release/bench/profile_import FILE 20 && perf report --children
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "import3ds/model_importer.h"

using namespace import3ds;

namespace {
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: profile_import FILE [COUNT]\n");
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 20;
    for (int i = 0; i < count; ++i) {
        const long faults = minorFaults();
        const auto start = std::chrono::steady_clock::now();
        Model model;
        ModelImporter importer;
        importer.setLog(nullptr);
        const bool complete = importer.importFile(model, argv[1]);
        freeModelArrays(model);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%s %.3f ms %ld faults\n", complete ? "complete" : "incomplete", took.count(),
                    minorFaults() - faults);
    }
    return 0;
}
