// SPDX-License-Identifier: MIT
// The viewer's start-up.
#pragma once

// GLUT initialisation with the command line, the 700 x 500 window at the screen's top-left
// corner, the one-time GL state, bed29.3ds into modelA and Banana.3ds into modelB from the
// working directory, the handlers, and GLUT's main loop.
void runViewer(int* argc, char** argv);
