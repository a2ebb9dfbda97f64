// SPDX-License-Identifier: MIT
// The 3ds-snapshot command line: its forms, options and one-line errors.
#pragma once

#include <string>
#include <vector>

#include "mesh3ds/crease_normals.h"
#include "snapshot_gl/picture_look.h"
#include "mesh3ds/up_axis.h"

enum class SnapshotCommand { Scene, Model, Thumbnail, Help, Version };

struct SnapshotOptions {
    SnapshotCommand command = SnapshotCommand::Help;
    bool help = false;           // --help after a command: that command's help
    long long frame = -1;        // scene
    int width = 512;             // model --size, or -s SIZE
    int height = 512;
    double yaw = 0.0;
    Background background;       // transparent unless --background
    UpAxis up = DEFAULT_UP_AXIS;                   // --up z|y
    float creaseDegrees = DEFAULT_CREASE_DEGREES;  // --crease DEG
    std::string outDir;          // batch when not empty
    int jobs = 0;                // -j; 0: one per core
    std::vector<std::string> paths;  // the words that are not options
    // model --at FRAME, --camera NAME: the scene the file's keyframer describes, at that frame
    // (the file's current frame without --at), seen through that camera of the file.
    bool atGiven = false;
    double at = 0.0;
    std::string camera;
};

// Parses argv. False, with a one-line reason in `error` ("--yaw: 'abc' is not a number"),
// when the command line is wrong; the options are then not to be used.
bool parseSnapshotOptions(int argc, char** argv, SnapshotOptions& options, std::string& error);

// The help of one command, or of all of them for SnapshotCommand::Help.
const char* snapshotHelp(SnapshotCommand command);

// The word naming the command in messages: "scene", "model", "-s".
const char* commandWord(SnapshotCommand command);
