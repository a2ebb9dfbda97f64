// SPDX-License-Identifier: MIT
// LD_PRELOAD shim for start-up timing. Times are wall-clock milliseconds since V3DS_T0
// (seconds since the epoch with a fraction, as bash's EPOCHREALTIME gives it just before the
// exec). After the first glXSwapBuffers it prints one line to standard error and ends the
// process at once, unless V3DS_KEEP_RUNNING is set:
//   v3ds-startup loaded_ms=A window_ms=B mipmaps_ms=C first_swap_ms=D
// A: this library loaded (the dynamic loader's work before it); B: glutCreateWindow returned;
// C: time spent inside gluBuild2DMipmaps, all textures together; D: first frame swapped.
#include <dlfcn.h>
#include <unistd.h>

#include <GL/glu.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double startMs() {
    const char* t0 = std::getenv("V3DS_T0");
    return t0 ? std::strtod(t0, nullptr) * 1e3 : 0.0;
}

template <typename Fn>
Fn nextSymbol(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

double loadedMs = 0;
double windowMs = 0;
double mipmapsMs = 0;
bool swapped = false;

__attribute__((constructor)) void onLoad() { loadedMs = nowMs() - startMs(); }

}  // namespace

extern "C" int glutCreateWindow(const char* title) {
    static const auto real = nextSymbol<int (*)(const char*)>("glutCreateWindow");
    const int id = real ? real(title) : 0;
    windowMs = nowMs() - startMs();
    return id;
}

extern "C" GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, const void* data) {
    using Fn = GLint (*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    static const auto real = nextSymbol<Fn>("gluBuild2DMipmaps");
    const double begin = nowMs();
    const GLint result = real ? real(target, components, width, height, format, type, data) : 0;
    mipmapsMs += nowMs() - begin;
    return result;
}

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real = nextSymbol<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    if (real) real(display, drawable);
    if (swapped) return;
    swapped = true;
    std::fprintf(stderr, "v3ds-startup loaded_ms=%.3f window_ms=%.3f mipmaps_ms=%.3f first_swap_ms=%.3f\n", loadedMs,
                 windowMs, mipmapsMs, nowMs() - startMs());
    std::fflush(stderr);
    if (!std::getenv("V3DS_KEEP_RUNNING")) _exit(0);
}
