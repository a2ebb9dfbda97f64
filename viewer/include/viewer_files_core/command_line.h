// SPDX-License-Identifier: MIT
// The viewer's command line: its own options, the model files, and the options that belong
// to GLUT. No GL, no allocation.
#pragma once

#include "mesh3ds/crease_normals.h"
#include "mesh3ds/up_axis.h"

enum class ViewerMode {
    Samples,  // no file and no option of ours: the two sample models, as ever
    Files,    // one or more model files
    Help,
    Version,
    Usage,    // a mistake on the command line; `error` says which
};

struct CommandLine {
    ViewerMode mode = ViewerMode::Samples;
    bool quiet = false;  // no import progress on standard output
    bool spin = false;   // start spinning
    UpAxis up = DEFAULT_UP_AXIS;                   // --up z|y
    float creaseDegrees = DEFAULT_CREASE_DEGREES;  // --crease DEG, 0 to 180
    // argv entries, in command-line order; the arrays point into a caller's storage of
    // argc entries each.
    const char** files = nullptr;
    int fileCount = 0;
    const char** glutArgs = nullptr;  // argv[0], then GLUT's own options with their values
    int glutArgCount = 0;
    char error[160] = {};
};

// Sorts argv into `line`. `files` and `glutArgs` must each hold argc + 1 entries. GLUT's
// options (-display NAME, -geometry WxH, -iconic, -indirect, -direct, -gldebug, -sync) go to
// glutArgs; "--" ends the options, so later arguments are files even when they begin
// with "-".
void parseCommandLine(int argc, char** argv, const char** files, const char** glutArgs, CommandLine& line);

// The --help text and the --version line, on standard output.
void printHelp();
void printVersion();
