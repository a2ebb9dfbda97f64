// SPDX-License-Identifier: MIT
// Whether the X display the viewer would use can be opened. GLUT ends the process with its
// own trace when it cannot; this says it in one line first.
#pragma once

#include "viewer_files_core/command_line.h"

// Opens the display named by GLUT's -display option, else by $DISPLAY, and keeps the
// connection until closeDisplayProbe: a server that resets when its last client leaves
// (Xvfb without -noreset) would otherwise be resetting just as GLUT connects. False, with
// one line on standard error, when it cannot be opened.
bool openDisplayProbe(const CommandLine& line);

// Closes the connection of openDisplayProbe, once GLUT has its own.
void closeDisplayProbe();
