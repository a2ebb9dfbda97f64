// Whether the X display the viewer would use can be opened. GLUT ends the process with its
// own trace when it cannot; this says it in one line first.
#pragma once

#include "command_line.h"

// Opens and closes the display named by GLUT's -display option, else by $DISPLAY. False,
// with one line on standard error, when it cannot be opened.
bool displayOpens(const CommandLine& line);
