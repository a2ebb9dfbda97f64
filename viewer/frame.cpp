// SPDX-License-Identifier: MIT
// The model slots, the spin and one frame's contents.
#include <GL/gl.h>
#include <GL/glu.h>

#include "viewer_core/frame.h"

using namespace import3ds;

// modelA is constructed before modelB, so it is destroyed after it at exit.
Model modelA;
Model modelB;

float spinAngle = 0.0f;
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
    gluLookAt(0.0, 1.5, 50.0,   // eye
              0.0, 0.5, 0.0,    // centre
              0.0, 1.0, 0.0);   // up
}

namespace {

// modelA stands at (1.5, 6, 0) at four times its size.
void drawSlotA() {
    glPushMatrix();
    glTranslatef(1.5f, 6.0f, 0.0f);
    glScalef(4.0f, 4.0f, 4.0f);
    glRotatef(spinAngle, 0.0f, 1.0f, 0.0f);
    spinAngle = nextSpinAngle(spinAngle);
    renderModel(modelA);
    glPopMatrix();
}

// modelB is scaled first, so its offset is in tenths: it stands at (-0.15, 0, 0).
void drawSlotB() {
    glPushMatrix();
    glScalef(0.1f, 0.1f, 0.1f);
    glTranslatef(-1.5f, 0.0f, 0.0f);
    glRotatef(-spinAngle, 0.0f, 1.0f, 0.0f);
    spinAngle = nextSpinAngle(spinAngle);
    renderModel(modelB);
    glPopMatrix();
}

}  // namespace

void drawFrameContents() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Before the identity is loaded: the lights stand where the previous frame's camera
    // matrix puts them (relative to the eye on the first frame after a reshape).
    applyLighting();
    glLoadIdentity();
    placeCamera();
    drawSlotA();
    drawSlotB();
}

void prepareFrame(uint64_t frame) {
    spinAngle = spinAngleAtFrame(frame);
    glLoadIdentity();
    if (frame > 0) {
        placeCamera();
    }
}
