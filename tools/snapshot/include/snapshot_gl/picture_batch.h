// SPDX-License-Identifier: MIT
// Many `model` or `-s` pictures in one run: each file drawn into a context of the one size
// and written under the output folder, by several worker processes at once.
//
// Workers are processes, each with one OSMesa context made after the fork; they take the
// next file from a counter in shared memory, so a slow file does not hold up a fixed share
// of the rest. The drawing code holds no global model, so threads with one context each
// would work too, but they are slower from 4 workers on (docs/performance.md): inside one
// process the contexts' drawing waits on a lock in OSMesa's glFinish and the JIT's code
// pages on the address-space lock. Processes also keep a crash or the kernel's OOM killer
// to the files of one worker, where a thread's would end the whole batch.
#pragma once

#include <string>
#include <vector>

#include "mesh3ds/crease_normals.h"
#include "snapshot_gl/picture_look.h"
#include "mesh3ds/up_axis.h"

struct PictureSettings {
    int width = 512;
    int height = 512;
    double yaw = 0.0;
    Background background;
    UpAxis up = DEFAULT_UP_AXIS;
    float creaseDegrees = DEFAULT_CREASE_DEGREES;
    // The keyframer's scene (snapshot_scene.h): drawn when a frame or a camera is given.
    bool atGiven = false;
    double at = 0.0;
    std::string camera;
};

struct PictureJob {
    std::string input;   // a 3DS file
    std::string output;  // the PNG to write
};

// OUT_DIR/NAME.png for each file, NAME being its file name less a ".3ds" ending (any case);
// a NAME met again (a.3ds in two folders) becomes NAME-2, NAME-3, ... in the files' order.
std::vector<PictureJob> batchJobs(const std::vector<std::string>& files, const std::string& outDir);

// Draws and writes one picture in a context of its own. Reasons for a failure go to
// standard error as one line each; false then.
bool drawPictureFile(const PictureJob& job, const PictureSettings& settings);

// Runs every job with `workers` processes (1: in this process), a progress line on
// standard error when it is a terminal. Returns the number of jobs that failed.
int runPictureJobs(const std::vector<PictureJob>& jobs, const PictureSettings& settings, int workers);
