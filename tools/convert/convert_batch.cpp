// SPDX-License-Identifier: MIT
#include "convert_batch.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "path_parts.h"

using namespace import3ds;

// Plans and runs a set of conversions. batchJobs turns input names into input and output pairs,
// and runJobs makes the output folders, then lets workers claim jobs from a shared counter.
// Converting happens outside the lock; the counts, the messages on standard error and the report
// are touched only while holding it.
std::vector<ConvertJob> batchJobs(const std::vector<std::string>& files, const std::string& outDir, OutputFormat format) {
    std::vector<ConvertJob> jobs;
    std::map<std::string, int> seen;
    // The slash is added only where needed: "out" and "out/" both give "out/", and an empty outDir
    // stays empty.
    const std::string folder = outDir.empty() || outDir.back() == '/' ? outDir : outDir + "/";
    for (const std::string& file : files) {
        std::string name = stemPart(file);
        const int n = ++seen[name];
        if (n > 1) name += "-" + std::to_string(n);
        jobs.push_back({file, folder + name + "." + extensionOf(format)});
    }
    return jobs;
}

int runJobs(const std::vector<ConvertJob>& jobs, const ConvertSettings& settings, int workers, FILE* report,
            bool progress) {
    // Output folders are made as needed, as `mkdir -p` would.
    for (const ConvertJob& job : jobs) {
        const std::filesystem::path folder = std::filesystem::path(job.output).parent_path();
        // A folder that cannot be made does not stop the other jobs.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    // The atomic post-increment gives each index to exactly one worker, without taking the lock.
    std::atomic<size_t> next{0};
    std::mutex lock;
    size_t done = 0;
    int failed = 0;
    // Report lines wait here until every line before them is out, so the report keeps the
    // inputs' order whatever order the workers finish in.
    std::map<size_t, std::string> pending;
    size_t reported = 0;
    auto work = [&]() {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            ConvertResult result;
            convertFile(jobs[i], settings, result);
            const std::string line = reportLine(jobs[i], result);
            std::lock_guard<std::mutex> hold(lock);
            ++done;
            if (result.status != ConvertStatus::Converted) {
                ++failed;
                std::fprintf(stderr, "%s3ds-convert: %s: %s\n", progress ? "\r\033[K" : "", jobs[i].input.c_str(),
                             result.error.c_str());
            }
            if (progress) {
                std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, jobs.size(), jobs[i].input.c_str());
                std::fflush(stderr);
            }
            if (report != nullptr) {
                pending[i] = line;
                for (auto it = pending.find(reported); it != pending.end(); it = pending.find(reported)) {
                    std::fprintf(report, "%s\n", it->second.c_str());
                    pending.erase(it);
                    ++reported;
                }
            }
        }
    };
    const size_t threads = workers < 1 ? 1 : static_cast<size_t>(workers);
    // One worker or at most one job runs on the calling thread.
    if (threads == 1 || jobs.size() <= 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads && t < jobs.size(); ++t) pool.emplace_back(work);
        // The workers use this function's locals by reference, so all must be joined before it
        // reads failed or returns.
        for (std::thread& thread : pool) thread.join();
    }
    if (progress && !jobs.empty()) std::fprintf(stderr, "\r\033[K");
    if (report != nullptr) std::fflush(report);
    return failed;
}
