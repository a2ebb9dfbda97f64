// SPDX-License-Identifier: MIT
// The floor that a thumbnail's cost is measured against: the whole process of creating the
// same offscreen context as 3ds-snapshot and drawing one triangle into it.
//
//   offscreen-triangle SIZE
#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/gl.h>

#include "render/offscreen_context.h"

int main(int argc, char** argv) {
    const int side = argc == 2 ? std::atoi(argv[1]) : 0;
    if (side <= 0 || side > OffscreenContext::MAX_SIDE) {
        std::fputs("usage: offscreen-triangle SIZE\n", stderr);
        return 2;
    }
    OffscreenContext context;
    std::string error;
    if (!context.create(side, side, error)) {
        std::fprintf(stderr, "offscreen-triangle: %s\n", error.c_str());
        return 1;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glColor3ub(255, 255, 255);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.0f, 0.5f);
    glEnd();
    glFinish();
    return 0;
}
