// SPDX-License-Identifier: MIT
// 3ds-viewer: without arguments, shows bed29.3ds and Banana.3ds from the working directory,
// spinning; with model files, shows them one at a time under mouse control.
#include <cstdio>
#include <memory>
#include <new>

#include "viewer_files_core/command_line.h"
#include "file_mode.h"
#include "viewer_app/startup.h"

int main(int argc, char** argv) {
    const size_t slots = static_cast<size_t>(argc) + 1;
    std::unique_ptr<const char*[]> files(new (std::nothrow) const char*[slots]);
    std::unique_ptr<const char*[]> glutArgs(new (std::nothrow) const char*[slots]);
    if (files == nullptr || glutArgs == nullptr) {
        std::fprintf(stderr, "3ds-viewer: out of memory\n");
        return 1;
    }
    CommandLine line;
    parseCommandLine(argc, argv, files.get(), glutArgs.get(), line);
    switch (line.mode) {
    case ViewerMode::Samples:
        // The command line goes to GLUT untouched, as it always has.
        runViewer(&argc, argv);
        return 0;
    case ViewerMode::Files: return runFileViewer(line);
    case ViewerMode::Help: printHelp(); return 0;
    case ViewerMode::Version: printVersion(); return 0;
    case ViewerMode::Usage: std::fprintf(stderr, "3ds-viewer: %s\n", line.error); return 2;
    }
    return 2;
}
