// SPDX-License-Identifier: MIT
// One-time GL state, the per-frame lights and the projection.
#include <GL/gl.h>
#include <GL/glu.h>

#include "render/sample_frame.h"
#include "render/light_setter.h"

namespace {

// Colours are red, green, blue, alpha; positions homogeneous, w = 1 makes both lights
// positional. Both lights share the ambient, diffuse and specular colours.
const GLfloat LIGHT_AMBIENT[4] = {0.24725f, 0.1995f, 0.07f, 1.0f};
const GLfloat LIGHT_DIFFUSE[4] = {0.75164f, 0.60648f, 0.22648f, 1.0f};
const GLfloat LIGHT_SPECULAR[4] = {0.626281f, 0.555802f, 0.366065f, 1.0f};
const GLfloat LIGHT0_POSITION[4] = {3.0f, 3.0f, 0.0f, 1.0f};
const GLfloat LIGHT1_POSITION[4] = {-3.0f, -3.0f, 0.0f, 1.0f};
const GLfloat MATERIAL_SPECULAR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLint MATERIAL_SHININESS = 20;

const GLdouble FIELD_OF_VIEW = 45.0;
const GLdouble NEAR_PLANE = 0.5;
const GLdouble FAR_PLANE = 150.0;

const LightColours LIGHT_COLOURS = {LIGHT_AMBIENT, LIGHT_DIFFUSE, LIGHT_SPECULAR};

}  // namespace

void initGlState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    // The current colour drawing sets becomes the front material's ambient and diffuse.
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // Both sides of every triangle are drawn, whatever the file's winding.
    glDisable(GL_CULL_FACE);
}

void applyLighting() {
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, LIGHT_AMBIENT);
    setLight(GL_LIGHT0, LIGHT_COLOURS, LIGHT0_POSITION);
    setLight(GL_LIGHT1, LIGHT_COLOURS, LIGHT1_POSITION);
    glMaterialfv(GL_FRONT, GL_SPECULAR, MATERIAL_SPECULAR);
    glMateriali(GL_FRONT, GL_SHININESS, MATERIAL_SHININESS);
}

void resizeView(int width, int height) {
    if (height == 0) {
        height = 1;
    }
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, static_cast<GLdouble>(width) / static_cast<GLdouble>(height), NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
