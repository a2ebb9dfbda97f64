// SPDX-License-Identifier: MIT
// The GLUT handlers: frames and keys.
#include "viewer_app/handlers.h"

#include <cstdlib>

#include <GL/glut.h>

#include "render/sample_frame.h"
#include "viewer_app/sample_slots.h"

using namespace import3ds;

namespace {

const unsigned char ESCAPE_KEY = 27;

}  // namespace

void displayFrame() {
    drawFrameContents(modelA, modelB, spinAngle);
    // The window is double-buffered, so the frame drawn above becomes visible only with this swap.
    glutSwapBuffers();
}

void handleKey(unsigned char key, int, int) {
    if (key != ESCAPE_KEY) {
        return;
    }
    freeModelArrays(modelA);
    freeModelArrays(modelB);
    // Exiting still destroys the global modelB and then modelA, so both destructors run after the
    // releases above.
    std::exit(0);
}
