// SPDX-License-Identifier: MIT
#include "snapshot_gl/picture_batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "import3ds/model_importer.h"
#include "render/offscreen_context.h"
#include "render/sample_frame.h"
#include "snapshot_gl/snapshot_render.h"
#include "snapshot_scene.h"

using namespace import3ds;

namespace {

// A worker's report line on the shared pipe starts with this byte; every other line is a
// message the worker wrote to its standard error.
const char RESULT_MARK = '\x01';

// The context has to exist before initGlState, which sets the state that the drawing functions
// expect. A failure is reported here, so callers only count it.
bool startContext(OffscreenContext& context, const PictureSettings& settings) {
    std::string error;
    if (!context.create(settings.width, settings.height, error)) {
        std::fprintf(stderr, "3ds-snapshot: %s\n", error.c_str());
        return false;
    }
    initGlState();
    return true;
}

// Blending over a clear background leaves colours multiplied by their coverage; PNG holds
// them unmultiplied. Pixels fully clear or fully covered are left as they are.
RgbaImage straightAlpha(RgbaImage image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        if (a == 0 || a == 255) continue;
        for (size_t k = 0; k < 3; ++k) {
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A channel above its alpha would pass 255, hence the clamp on the next line.
            const unsigned value = (image.rgba[i + k] * 255u + a / 2) / a;
            image.rgba[i + k] = static_cast<uint8_t>(value > 255 ? 255 : value);
        }
    }
    return image;
}

bool writePicture(const OffscreenContext& context, const PictureJob& job, const PictureSettings& settings) {
    std::string error;
    // An opaque background needs no alpha channel: the RGB file is smaller.
    const bool written = settings.background.transparent
                             ? writeRgbaPng(job.output, straightAlpha(context.readRgbaImage()), error)
                             : writePng(job.output, context.readImage(), error);
    if (!written) {
        std::fprintf(stderr, "3ds-snapshot: cannot write %s: %s\n", job.output.c_str(), error.c_str());
    }
    return written;
}

bool drawInContext(const OffscreenContext& context, const PictureJob& job, const PictureSettings& settings) {
    Model model;
    std::string error;
    // A frame or a camera draws the keyframer's scene: its instances baked at that frame,
    // in the file's own axes (the node matrices are in them), drawn as the stored model is.
    const bool scene = settings.atGiven || !settings.camera.empty();
    MaterialPicture materials;
    materials.up = scene ? UpAxis::Z : settings.up;
    materials.creaseDegrees = settings.creaseDegrees;
    // Face groups and material details are loaded for both kinds of picture, the keyframer only
    // for a scene. `materials` must have its up axis set before this call, which turns the model
    // to it.
    if (!loadSnapshotModel(model, job.input, error, true, &materials, scene)) {
        std::fprintf(stderr, "3ds-snapshot: %s: %s\n", job.input.c_str(), error.c_str());
        return false;
    }
    if (scene) {
        const bool drawn = drawScenePicture(model, job.input, settings, &materials);
        const bool written = drawn && writePicture(context, job, settings);
        // Runs whether or not drawing and writing succeeded: the context outlives this job, so
        // textures left behind would pile up over a batch.
        releaseSnapshotTextures(model);
        freeModelArrays(model);
        return written;
    }
    bool ok = drawModelPicture(model, settings.width, settings.height, settings.yaw, settings.background, &materials);
    if (ok) {
        ok = writePicture(context, job, settings);
    } else {
        std::fprintf(stderr, "3ds-snapshot: %s holds no vertex that a face uses, nothing to draw\n",
                     job.input.c_str());
    }
    releaseSnapshotTextures(model);
    freeModelArrays(model);
    return ok;
}

// Counts finished jobs and keeps one status line on the terminal, redrawn after each result or
// message. With `shown` false only the messages are printed. runInWorkers also uses done() to find
// the jobs that no worker reported.
class Progress {
public:
    Progress(size_t total, bool shown) : total_(total), shown_(shown) {}
    void message(const std::string& line) const {
        // Return to column 0 and erase the status line first, so that the message does not run
        // into it; show() then draws the status again below.
        std::fprintf(stderr, "%s%s\n", shown_ ? "\r\033[K" : "", line.c_str());
        show();
    }
    void result(bool ok) {
        ++done_;
        failed_ += ok ? 0 : 1;
        show();
    }
    void clearLine() const {
        if (shown_) {
            std::fputs("\r\033[K", stderr);
        }
    }
    void finish() const {
        if (shown_) {
            std::fputc('\n', stderr);
        }
    }
    size_t done() const { return done_; }
    int failed() const { return failed_; }

private:
    void show() const {
        if (shown_) {
            std::fprintf(stderr, "\r\033[K3ds-snapshot: %zu/%zu files, %d failed", done_, total_, failed_);
        }
    }
    size_t total_;
    bool shown_;
    size_t done_ = 0;
    int failed_ = 0;
};

int runInProcess(const std::vector<PictureJob>& jobs, const PictureSettings& settings, Progress& progress) {
    OffscreenContext context;
    if (!startContext(context, settings)) {
        // Without a context no job can be drawn, so all of them count as failed.
        return static_cast<int>(jobs.size());
    }
    for (const PictureJob& job : jobs) {
        // drawInContext writes its messages straight to standard error in this mode, so the status
        // line is erased first.
        progress.clearLine();
        progress.result(drawInContext(context, job, settings));
    }
    progress.finish();
    return progress.failed();
}

// A worker: its standard error is the shared pipe; it draws the jobs whose numbers it takes
// from `next` until none is left, reporting each as RESULT_MARK, number, status.
[[noreturn]] void workerMain(const std::vector<PictureJob>& jobs, const PictureSettings& settings,
                             std::atomic<size_t>* next, int pipeOut) {
    // From here on, whatever the drawing code prints to standard error reaches the parent as a
    // message line. The spare descriptor is closed so that the pipe ends when the worker does.
    dup2(pipeOut, STDERR_FILENO);
    close(pipeOut);
    // The workers are the parallelism; llvmpipe's own threads would only compete with them.
    setenv("LP_NUM_THREADS", "0", 0);
    OffscreenContext context;
    if (!startContext(context, settings)) {
        _exit(1);
    }
    // fetch_add returns the old value, so no two workers get the same job. With 3 jobs and 2
    // workers, 0, 1 and 2 are drawn, then the numbers 3 and 4 end the two loops.
    for (size_t i = next->fetch_add(1); i < jobs.size(); i = next->fetch_add(1)) {
        const bool ok = drawInContext(context, jobs[i], settings);
        std::fprintf(stderr, "%c%zu %d\n", RESULT_MARK, i, ok ? 1 : 0);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which are the
    // parent's to run and flush.
    _exit(0);
}

// Reads until every write end of the pipe is closed, that is, until all workers have ended. A read
// may stop in the middle of a line, so the rest waits in `pending` for the next one.
void readReports(int pipeIn, Progress& progress) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeIn, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line[0] == RESULT_MARK) {
                // Only the final status digit counts: after the mark, "12 1" is a success and "12
                // 0" a failure.
                progress.result(line.size() >= 2 && line.back() == '1');
            } else {
                progress.message(line);
            }
        }
    }
    // Text without a line end, as from a worker that died while writing, is still shown.
    if (!pending.empty()) {
        progress.message(pending);
    }
}

int runInWorkers(const std::vector<PictureJob>& jobs, const PictureSettings& settings, int workers,
                 Progress& progress) {
    // Shared and anonymous, so the forked workers all advance one counter. An ordinary variable
    // would be copied by fork, and every worker would draw all the files.
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2];
    if (shared == MAP_FAILED || pipe(fds) != 0) {
        std::fprintf(stderr, "3ds-snapshot: cannot start workers: %s\n", std::strerror(errno));
        return static_cast<int>(jobs.size());
    }
    auto* next = new (shared) std::atomic<size_t>(0);
    // Flushed before forking, so that no child holds a copy of output still waiting in the
    // buffers.
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            // Never returns, so a child does not go on to fork workers of its own.
            workerMain(jobs, settings, next, fds[1]);
        }
        // A failed fork is passed over: the workers that did start take all jobs from the counter.
        // If none started, the pipe ends at once and all jobs count as lost.
        if (pid > 0) {
            children.push_back(pid);
        }
    }
    // The parent's own write end must be closed before reading, or read would never see the end of
    // the pipe.
    close(fds[1]);
    readReports(fds[0], progress);
    close(fds[0]);
    // Waiting comes after the pipe is drained: a worker blocked on a full pipe could not end, and
    // the parent would wait for ever.
    for (pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    munmap(shared, sizeof(std::atomic<size_t>));
    // A worker that ended inside a file (or could not start) never reported it.
    const size_t lost = jobs.size() - progress.done();
    if (lost > 0) {
        progress.message("3ds-snapshot: " + std::to_string(lost) + " files not drawn: a worker ended early");
    }
    progress.finish();
    return progress.failed() + static_cast<int>(lost);
}

// "parts/Bed.3DS" gives "Bed.png". A name of just ".3ds" is not cut, since nothing would be left
// of it, and gives ".3ds.png".
std::string pictureName(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.size() > 4) {
        std::string ending = name.substr(name.size() - 4);
        for (char& c : ending) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (ending == ".3ds") {
            name.resize(name.size() - 4);
        }
    }
    return name + ".png";
}

}  // namespace

std::vector<PictureJob> batchJobs(const std::vector<std::string>& files, const std::string& outDir) {
    std::vector<PictureJob> jobs;
    std::set<std::string> taken;
    for (const std::string& file : files) {
        const std::string name = pictureName(file);
        std::string unique = name;
        // insert reports false for a name already taken, so the number rises until one is free.
        // Files a.3ds, b/a.3ds and a-2.3ds give a.png, a-2.png and a-2-2.png.
        for (int n = 2; !taken.insert(unique).second; ++n) {
            unique = name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".png";
        }
        jobs.push_back(PictureJob{file, outDir + "/" + unique});
    }
    return jobs;
}

bool drawPictureFile(const PictureJob& job, const PictureSettings& settings) {
    OffscreenContext context;
    return startContext(context, settings) && drawInContext(context, job, settings);
}

int runPictureJobs(const std::vector<PictureJob>& jobs, const PictureSettings& settings, int workers) {
    Progress progress(jobs.size(), isatty(STDERR_FILENO) != 0);
    if (workers <= 1 || jobs.size() <= 1) {
        return runInProcess(jobs, settings, progress);
    }
    // More workers than jobs would only start processes with nothing to draw.
    const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(workers), jobs.size()));
    return runInWorkers(jobs, settings, count, progress);
}
