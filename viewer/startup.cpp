// SPDX-License-Identifier: MIT
// The viewer's start-up: window, GL state, the two models, the handlers.
#include <GL/glut.h>

#include "render/sample_frame.h"
#include "viewer_app/handlers.h"
#include "viewer_app/model_loading.h"
#include "viewer_app/sample_slots.h"
#include "viewer_app/startup.h"

namespace {

const int WINDOW_WIDTH = 700;
const int WINDOW_HEIGHT = 500;
const char WINDOW_TITLE[] = "Displaying 3DS files with GLUT.";

}  // namespace

void runViewer(int* argc, char** argv) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutCreateWindow(WINDOW_TITLE);
    initGlState();
    // After the window: the textures are made in its rendering context.
    loadModel(modelA, "bed29.3ds");
    loadModel(modelB, "Banana.3ds");
    glutDisplayFunc(displayFrame);
    glutReshapeFunc(resizeView);
    glutKeyboardFunc(handleKey);
    // Also the idle handler: frames follow one another without pause.
    glutIdleFunc(displayFrame);
    glutMainLoop();
}
