// 3ds-snapshot: pictures of 3DS files without a window, drawn by the viewer's own code into
// an OSMesa context and written as PNG.
//
//   3ds-snapshot scene --frame N OUT.png
//   3ds-snapshot model FILE.3ds OUT.png [--size WxH] [--yaw DEG]
//   3ds-snapshot -s SIZE INPUT OUTPUT          (freedesktop thumbnailer form)
//
// Exit status 0 on success, 1 when the model cannot be drawn or the picture not written,
// 2 for a wrong command line.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame.h"
#include "offscreen_context.h"
#include "parse_integer.h"
#include "png_image.h"
#include "snapshot_render.h"
#include "snapshot_budget.h"

namespace {

const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;

const int DEFAULT_MODEL_SIDE = 512;
// Frames beyond this would take seconds just to count their spin.
const unsigned long long MAX_FRAME = 100000000ULL;

const char* const USAGE =
    "usage: 3ds-snapshot scene --frame N OUT.png\n"
    "         the viewer's frame N (0 = the first) of bed29.3ds and Banana.3ds from the\n"
    "         working directory, 700x500\n"
    "       3ds-snapshot model FILE.3ds OUT.png [--size WxH] [--yaw DEG]\n"
    "         one model in a three-quarter view, 512x512 unless --size is given\n"
    "       3ds-snapshot -s SIZE INPUT OUTPUT\n"
    "         a SIZE x SIZE thumbnail of INPUT (freedesktop thumbnailer form)\n"
    "       --memory-limit BYTES, in any form: the most an import may allocate for its model\n"
    "         (0: no limit; default 64 x the file's size + 64 MiB, at most 256 MiB)\n";

int usage() {
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}

bool parseSize(const char* text, int& width, int& height) {
    const char* x = std::strchr(text, 'x');
    if (x == nullptr) {
        return false;
    }
    const std::string w(text, x);
    long long a = 0;
    long long b = 0;
    if (!parseInteger(w.c_str(), 1, OffscreenContext::MAX_SIDE, a) ||
        !parseInteger(x + 1, 1, OffscreenContext::MAX_SIDE, b)) {
        return false;
    }
    width = static_cast<int>(a);
    height = static_cast<int>(b);
    return true;
}

bool parseDegrees(const char* text, double& degrees) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    degrees = v;
    return true;
}

bool startContext(OffscreenContext& context, int width, int height) {
    std::string error;
    if (!context.create(width, height, error)) {
        std::fprintf(stderr, "3ds-snapshot: %s\n", error.c_str());
        return false;
    }
    initGlState();
    return true;
}

int savePicture(const OffscreenContext& context, const char* out) {
    std::string error;
    if (!writePng(out, context.readImage(), error)) {
        std::fprintf(stderr, "3ds-snapshot: cannot write %s: %s\n", out, error.c_str());
        return EXIT_FAILED;
    }
    return 0;
}

int runScene(uint64_t frame, const char* out) {
    OffscreenContext context;
    if (!startContext(context, SCENE_WIDTH, SCENE_HEIGHT)) {
        return EXIT_FAILED;
    }
    // As in the viewer: a slot whose file is missing stays empty and the other is drawn.
    const char* const files[2] = {"bed29.3ds", "Banana.3ds"};
    Model* const slots[2] = {&modelA, &modelB};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!loadSnapshotModel(*slots[i], files[i], error)) {
            std::fprintf(stderr, "3ds-snapshot: warning: %s %s; its slot stays empty\n", files[i],
                         error.c_str());
        }
    }
    drawSceneFrame(frame);
    const int status = savePicture(context, out);
    freeModelArrays(modelA);
    freeModelArrays(modelB);
    return status;
}

int runModel(const char* in, const char* out, int width, int height, double yaw) {
    OffscreenContext context;
    if (!startContext(context, width, height)) {
        return EXIT_FAILED;
    }
    Model model;
    std::string error;
    if (!loadSnapshotModel(model, in, error)) {
        std::fprintf(stderr, "3ds-snapshot: %s %s\n", in, error.c_str());
        return EXIT_FAILED;
    }
    int status = EXIT_FAILED;
    if (drawModelPicture(model, width, height, yaw)) {
        status = savePicture(context, out);
    } else {
        std::fprintf(stderr, "3ds-snapshot: %s holds no vertex to draw\n", in);
    }
    freeModelArrays(model);
    return status;
}

int sceneCommand(int argc, char** argv) {
    long long frame = -1;
    const char* out = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc) {
            if (!parseInteger(argv[++i], 0, static_cast<long long>(MAX_FRAME), frame)) {
                return usage();
            }
        } else if (argv[i][0] != '-' && out == nullptr) {
            out = argv[i];
        } else {
            return usage();
        }
    }
    if (frame < 0 || out == nullptr) {
        return usage();
    }
    return runScene(static_cast<uint64_t>(frame), out);
}

int modelCommand(int argc, char** argv) {
    const char* paths[2] = {nullptr, nullptr};
    int pathCount = 0;
    int width = DEFAULT_MODEL_SIDE;
    int height = DEFAULT_MODEL_SIDE;
    double yaw = 0.0;
    for (int i = 2; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!parseSize(argv[++i], width, height)) {
                return usage();
            }
        } else if (std::strcmp(argv[i], "--yaw") == 0 && hasValue) {
            if (!parseDegrees(argv[++i], yaw)) {
                return usage();
            }
        } else if (argv[i][0] != '-' && pathCount < 2) {
            paths[pathCount++] = argv[i];
        } else {
            return usage();
        }
    }
    if (pathCount != 2) {
        return usage();
    }
    return runModel(paths[0], paths[1], width, height, yaw);
}

int thumbnailCommand(int argc, char** argv) {
    long long side = 0;
    if (argc != 5 || !parseInteger(argv[2], 1, OffscreenContext::MAX_SIDE, side)) {
        return usage();
    }
    const int s = static_cast<int>(side);
    return runModel(argv[3], argv[4], s, s, 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Budget options first, so that every form below takes them anywhere on its line.
    std::string budgetError;
    if (!takeMemoryLimitOption(argc, argv, budgetError)) {
        std::fprintf(stderr, "3ds-snapshot: %s\n", budgetError.c_str());
        return usage();
    }
    if (argc < 2) {
        return usage();
    }
    if (std::strcmp(argv[1], "scene") == 0) {
        return sceneCommand(argc, argv);
    }
    if (std::strcmp(argv[1], "model") == 0) {
        return modelCommand(argc, argv);
    }
    if (std::strcmp(argv[1], "-s") == 0) {
        return thumbnailCommand(argc, argv);
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    return usage();
}
