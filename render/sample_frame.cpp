// SPDX-License-Identifier: MIT
// The spin, the camera and one frame's contents of the sample mode.
#include "render/sample_frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/immediate_drawing.h"

using namespace import3ds;

const float spinStep = 0.8f;

namespace {

const float FULL_TURN = 360.0f;

}  // namespace

float nextSpinAngle(float angle) {
    angle += spinStep;
    if (angle >= FULL_TURN) {
        angle -= FULL_TURN;
    }
    return angle;
}

float spinAngleAtFrame(uint64_t frame) {
    float angle = 0.0f;
    for (uint64_t i = 0; i < frame; ++i) {
        angle = nextSpinAngle(nextSpinAngle(angle));
    }
    return angle;
}

void placeCamera() {
    gluLookAt(0.0, 1.5, 50.0,  // eye
              0.0, 0.5, 0.0,   // centre
              0.0, 1.0, 0.0);  // up
}

namespace {

// The first model stands at (1.5, 6, 0) at four times its size.
void drawFirst(const Model& model, float& spinAngle) {
    glPushMatrix();
    glTranslatef(1.5f, 6.0f, 0.0f);
    glScalef(4.0f, 4.0f, 4.0f);
    glRotatef(spinAngle, 0.0f, 1.0f, 0.0f);
    spinAngle = nextSpinAngle(spinAngle);
    renderModel(model);
    glPopMatrix();
}

// The second is scaled first, so its offset is in tenths: it stands at (-0.15, 0, 0).
void drawSecond(const Model& model, float& spinAngle) {
    glPushMatrix();
    glScalef(0.1f, 0.1f, 0.1f);
    glTranslatef(-1.5f, 0.0f, 0.0f);
    glRotatef(-spinAngle, 0.0f, 1.0f, 0.0f);
    spinAngle = nextSpinAngle(spinAngle);
    renderModel(model);
    glPopMatrix();
}

}  // namespace

void drawFrameContents(const Model& first, const Model& second, float& spinAngle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Before the identity is loaded: the lights stand where the previous frame's camera
    // matrix puts them (relative to the eye on the first frame after a reshape).
    applyLighting();
    glLoadIdentity();
    placeCamera();
    drawFirst(first, spinAngle);
    drawSecond(second, spinAngle);
}

void prepareFrame(uint64_t frame, float& spinAngle) {
    spinAngle = spinAngleAtFrame(frame);
    glLoadIdentity();
    if (frame > 0) {
        placeCamera();
    }
}
