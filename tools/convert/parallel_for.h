// SPDX-License-Identifier: MIT
// Runs body(i) for i in 0..count-1 on up to `threads` threads, each taking the next index.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

template <typename Body>
void parallelFor(size_t count, unsigned threads, Body&& body) {
    if (threads <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) body(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&]() {
        for (size_t i = next++; i < count; i = next++) body(i);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads && t < count; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
}
