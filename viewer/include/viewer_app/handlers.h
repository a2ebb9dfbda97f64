// SPDX-License-Identifier: MIT
// The GLUT handlers of the viewer.
#pragma once

// Display and idle handler: one frame of modelA and modelB at spinAngle (drawFrameContents,
// render/sample_frame.h), then the buffer swap.
void displayFrame();

// Keyboard handler: Escape (27) releases both slots' arrays and exits with status 0; every
// other key is ignored. The pointer position is not used.
void handleKey(unsigned char key, int x, int y);

