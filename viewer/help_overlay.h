// SPDX-License-Identifier: MIT
// The help drawn over the model: the keys and mouse buttons, in GLUT's bitmap font.
#pragma once

// Draws the help box in the top-left corner of a width x height window. Leaves depth test
// on, lighting and texturing off.
void drawHelpOverlay(int width, int height);
