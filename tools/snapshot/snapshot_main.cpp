// SPDX-License-Identifier: MIT
// 3ds-snapshot: pictures of 3DS files without a window, drawn by the viewer's own code into
// an OSMesa context and written as PNG. The forms and options: snapshot_options.cpp's help.
//
// Exit status 0 on success, 1 when a model cannot be drawn or a picture not written (in a
// batch: when any file failed; the others are still drawn), 2 for a wrong command line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "import3ds/model_importer.h"
#include "render/offscreen_context.h"
#include "render/sample_frame.h"
#include "snapshot_gl/picture_batch.h"
#include "texture3ds/png_image.h"
#include "snapshot_options.h"
#include "snapshot_gl/snapshot_render.h"
#include "snapshot_textures/snapshot_budget.h"
#include "v3ds_version.h"

using namespace import3ds;

namespace {

const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;

int runScene(uint64_t frame, const char* out) {
    OffscreenContext context;
    std::string error;
    if (!context.create(SCENE_WIDTH, SCENE_HEIGHT, error)) {
        std::fprintf(stderr, "3ds-snapshot: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    initGlState();
    // As in the viewer: a slot whose file is missing stays empty and the other is drawn.
    const char* const files[2] = {"bed29.3ds", "Banana.3ds"};
    Model slots[2];
    for (int i = 0; i < 2; ++i) {
        if (!loadSnapshotModel(slots[i], files[i], error)) {
            std::fprintf(stderr, "3ds-snapshot: warning: %s %s; its slot stays empty\n", files[i],
                         error.c_str());
        }
    }
    drawSceneFrame(slots[0], slots[1], frame);
    int status = 0;
    if (!writePng(out, context.readImage(), error)) {
        std::fprintf(stderr, "3ds-snapshot: cannot write %s: %s\n", out, error.c_str());
        status = EXIT_FAILED;
    }
    freeModelArrays(slots[0]);
    freeModelArrays(slots[1]);
    return status;
}

int defaultJobs() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int runPictures(const SnapshotOptions& o) {
    PictureSettings settings;
    settings.width = o.width;
    settings.height = o.height;
    settings.yaw = o.yaw;
    settings.background = o.background;
    settings.up = o.up;
    settings.creaseDegrees = o.creaseDegrees;
    settings.atGiven = o.atGiven;
    settings.at = o.at;
    settings.camera = o.camera;
    if (o.outDir.empty()) {
        return drawPictureFile(PictureJob{o.paths[0], o.paths[1]}, settings) ? 0 : EXIT_FAILED;
    }
    if (mkdir(o.outDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "3ds-snapshot: cannot make %s: %s\n", o.outDir.c_str(), std::strerror(errno));
        return EXIT_FAILED;
    }
    const std::vector<PictureJob> jobs = batchJobs(o.paths, o.outDir);
    const int failed = runPictureJobs(jobs, settings, o.jobs > 0 ? o.jobs : defaultJobs());
    if (failed > 0) {
        std::fprintf(stderr, "3ds-snapshot: %d of %zu files failed\n", failed, jobs.size());
    }
    return failed > 0 ? EXIT_FAILED : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The budget option first, so that every form below takes it anywhere on its line.
    std::string error;
    if (!takeMemoryLimitOption(argc, argv, error)) {
        std::fprintf(stderr, "3ds-snapshot: %s (see '3ds-snapshot --help')\n", error.c_str());
        return EXIT_USAGE;
    }
    SnapshotOptions options;
    if (!parseSnapshotOptions(argc, argv, options, error)) {
        const char* command = commandWord(options.command);
        std::fprintf(stderr, "3ds-snapshot: %s (see '3ds-snapshot %s%s--help')\n", error.c_str(), command,
                     command[0] != '\0' ? " " : "");
        return EXIT_USAGE;
    }
    if (options.command == SnapshotCommand::Version) {
        std::printf("3ds-snapshot %s\n%s\n", V3DS_VERSION, V3DS_LICENCE_LINE);
        return 0;
    }
    if (options.command == SnapshotCommand::Help || options.help) {
        std::fputs(snapshotHelp(options.help ? options.command : SnapshotCommand::Help), stdout);
        return 0;
    }
    if (options.command == SnapshotCommand::Scene) {
        return runScene(static_cast<uint64_t>(options.frame), options.paths[0].c_str());
    }
    return runPictures(options);
}
