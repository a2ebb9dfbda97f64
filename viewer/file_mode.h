// SPDX-License-Identifier: MIT
// The file mode: a window showing the model files named on the command line, one at a time,
// turned with the mouse and keys.
#pragma once

#include "viewer_files_core/command_line.h"

// Opens the display, the window and the first file that can be shown, then runs GLUT's main
// loop; q or Escape ends the process with status 0. Returns 1 without a window when no
// display can be opened or no file can be shown.
int runFileViewer(CommandLine& line);
