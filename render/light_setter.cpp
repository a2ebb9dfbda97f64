// SPDX-License-Identifier: MIT
#include "render/light_setter.h"

// Gives one light its three colours and position, then enables it; GL transforms the position by
// the current modelview matrix.
void setLight(GLenum light, const LightColours& colours, const GLfloat* position) {
    glLightfv(light, GL_AMBIENT, colours.ambient);
    glLightfv(light, GL_DIFFUSE, colours.diffuse);
    glLightfv(light, GL_SPECULAR, colours.specular);
    glLightfv(light, GL_POSITION, position);
    glEnable(light);
}
