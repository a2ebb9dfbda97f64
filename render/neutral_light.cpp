// SPDX-License-Identifier: MIT
#include "render/neutral_light.h"

#include <GL/gl.h>

#include "render/light_setter.h"

namespace {

// Directions towards the lights in eye space (w = 0: directional). With these, a face
// turned to the camera gets 0.2 + 0.61 + 0.16, just under all of its colour: no channel
// saturates before another, so hues hold.
const GLfloat KEY_DIRECTION[4] = {0.35f, 0.45f, 1.0f, 0.0f};
const GLfloat FILL_DIRECTION[4] = {-0.6f, -0.25f, 0.55f, 0.0f};
const GLfloat KEY_DIFFUSE[4] = {0.7f, 0.7f, 0.7f, 1.0f};
const GLfloat FILL_DIFFUSE[4] = {0.25f, 0.25f, 0.25f, 1.0f};
const GLfloat SPECULAR[4] = {0.12f, 0.12f, 0.12f, 1.0f};
const GLfloat AMBIENT[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat NONE[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLint SHININESS = 24;
const LightColours KEY = {NONE, KEY_DIFFUSE, SPECULAR};
const LightColours FILL = {NONE, FILL_DIFFUSE, SPECULAR};

}  // namespace

void applyNeutralLighting() {
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, AMBIENT);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    setLight(GL_LIGHT0, KEY, KEY_DIRECTION);
    setLight(GL_LIGHT1, FILL, FILL_DIRECTION);
    // Drawing's colours become both sides' ambient and diffuse, as the viewer's do the front's.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, SPECULAR);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, SHININESS);
}
