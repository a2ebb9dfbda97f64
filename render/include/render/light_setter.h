// SPDX-License-Identifier: MIT
// One GL light set from its colours and position: the sample mode's warm lights and the
// neutral light of the file mode and the model pictures. Needs a current GL context.
#pragma once

#include <GL/gl.h>

// Red, green, blue, alpha each.
struct LightColours {
    const GLfloat* ambient;
    const GLfloat* diffuse;
    const GLfloat* specular;
};

// Sets the light's ambient, diffuse and specular colours, then its position (homogeneous:
// w = 1 positional, w = 0 a direction towards the light), and enables it. The position goes
// last: GL transforms it by the modelview matrix current at that call.
void setLight(GLenum light, const LightColours& colours, const GLfloat* position);
