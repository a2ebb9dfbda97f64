// SPDX-License-Identifier: MIT
// The help box: a dark translucent panel with one line per control.
#include "help_overlay.h"

#include <GL/glut.h>

namespace {

const char* const HELP_LINES[] = {
    "left drag       orbit",
    "right drag/wheel zoom",
    "middle/shift+left drag  pan",
    "r, Home   reset view   f  frame again",
    "space     spin         w  wireframe",
    "t         textures     l  lighting",
    "u         up axis z/y  a  transparency",
    "n, PgDn   next file    p, PgUp  previous",
    "s         save PNG     h, ?  this help",
    "q, Esc    quit",
};
const int LINE_HEIGHT = 18;
const int MARGIN = 10;
const int PANEL_WIDTH = 390;
const int TEXT_BASELINE = 14;  // of the 9 x 15 font, from the line's top

}  // namespace

void drawHelpOverlay(int width, int height) {
    const int lines = static_cast<int>(sizeof HELP_LINES / sizeof HELP_LINES[0]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window pixels, y down from the top.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(20, 20, 28, 200);
    glRecti(MARGIN, MARGIN, MARGIN + PANEL_WIDTH, MARGIN * 2 + lines * LINE_HEIGHT);
    glDisable(GL_BLEND);
    glColor3ub(240, 240, 240);
    for (int i = 0; i < lines; ++i) {
        glRasterPos2i(MARGIN * 2, MARGIN + TEXT_BASELINE + i * LINE_HEIGHT);
        for (const char* c = HELP_LINES[i]; *c != '\0'; ++c) {
            glutBitmapCharacter(GLUT_BITMAP_9_BY_15, *c);
        }
    }
    glEnable(GL_DEPTH_TEST);
}
