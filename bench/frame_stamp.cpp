// SPDX-License-Identifier: MIT
// LD_PRELOAD shim for frame timing: lets V3DS_FRAMES_SKIP buffer swaps pass (default 5:
// first frames, caches warming), then times the next V3DS_FRAMES_COUNT (default 40) and
// prints one line on standard error before ending the process at once:
//   v3ds-frames frames=N mean_ms=M min_ms=A max_ms=B
// Each frame is the interval from one swap's return to the next one's.
#include <dlfcn.h>
#include <unistd.h>

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

long envCount(const char* name, long fallback) {
    const char* text = std::getenv(name);
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? value : fallback;
}

long swaps = 0;
double lastMs = 0;
double sumMs = 0;
double minMs = 1e300;
double maxMs = 0;

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real = reinterpret_cast<void (*)(Display*, GLXDrawable)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    static const long skip = envCount("V3DS_FRAMES_SKIP", 5);
    static const long count = envCount("V3DS_FRAMES_COUNT", 40);
    if (real) real(display, drawable);
    const double now = nowMs();
    ++swaps;
    if (swaps > skip) {
        const double frame = now - lastMs;
        sumMs += frame;
        minMs = frame < minMs ? frame : minMs;
        maxMs = frame > maxMs ? frame : maxMs;
    }
    lastMs = now;
    if (swaps == skip + count) {
        std::fprintf(stderr, "v3ds-frames frames=%ld mean_ms=%.3f min_ms=%.3f max_ms=%.3f\n", count, sumMs / static_cast<double>(count),
                     minMs, maxMs);
        std::fflush(stderr);
        _exit(0);
    }
}
