// SPDX-License-Identifier: MIT
// Definitions of the GL, GLU and GLUT entry points the viewer uses; each one records itself.
#include "gl_recorder/gl_recorder.h"

#include <ostream>

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

namespace gl_recorder {

namespace {

// Stands in for the graphics libraries: nothing is drawn, and each entry point appends its name
// and arguments to one list that a test can compare with the calls it expects. The entry points
// reach the shared state through record or recordArray, which do nothing while recording is off.
// Texture names and GLUT handlers are kept here regardless of that switch, so the program under
// test can go on working and a test can fetch its handlers and invoke them itself. reset returns
// everything to the starting values between tests.
struct State {
    std::vector<Call> calls;
    bool recording = true;
    GLuint nextTexture = 1;
    GlutHandlers handlers;
};

// Built on first use, so a GL call made from another file's static initialiser still finds a
// constructed State.
State& state() {
    static State s;
    return s;
}

// Arguments are held as double, which represents every 32-bit integer and every float exactly, so
// comparing recorded values loses nothing.
void record(const char* name, std::initializer_list<double> args, std::string text = {}) {
    if (state().recording) {
        state().calls.push_back(Call{name, args, std::move(text)});
    }
}

// Copies the values at once, because the caller may reuse or drop its array after the GL call. The
// array must hold at least count floats. For glLightfv with GL_POSITION, two head values and four
// array values make six arguments.
void recordArray(const char* name, std::initializer_list<double> head, const GLfloat* values,
                 int count) {
    if (!state().recording) {
        return;
    }
    Call c{name, head, {}};
    c.args.insert(c.args.end(), values, values + count);
    state().calls.push_back(std::move(c));
}

// How many floats glLightfv reads for pname. The default covers the scalar parameters, such as the
// spot cutoff and the attenuations; a larger count there would read past the caller's single
// float.
int lightValues(GLenum pname) {
    switch (pname) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
            return 4;
        case GL_SPOT_DIRECTION:
            return 3;
        default:
            return 1;
    }
}

// Here the default is 4, since the remaining parameters of glMaterialfv are RGBA colours.
int materialValues(GLenum pname) {
    switch (pname) {
        case GL_SHININESS:
            return 1;
        case GL_COLOR_INDEXES:
            return 3;
        default:
            return 4;
    }
}

}  // namespace

// Prints a call much as it looks in source, for example glVertex3f(1, 2, 3). Text follows the
// numbers in quotes, as in glutInit(1, "viewer"), and is left out when empty.
std::ostream& operator<<(std::ostream& out, const Call& call) {
    out << call.name << '(';
    for (size_t i = 0; i < call.args.size(); ++i) {
        out << (i ? ", " : "") << call.args[i];
    }
    if (!call.text.empty()) {
        out << (call.args.empty() ? "\"" : ", \"") << call.text << '"';
    }
    return out << ')';
}

// Builds a call to compare with a recorded one. text becomes a string, so it must not be null.
Call call(const char* name, std::initializer_list<double> args, const char* text) {
    return Call{name, args, text};
}

// Also switches recording back on, so a test that turned it off does not affect the next.
void reset() {
    state().calls.clear();
    state().recording = true;
    state().nextTexture = 1;
    state().handlers = GlutHandlers{};
}

// Calls already recorded stay in the list when this turns recording off.
void setRecording(bool on) { state().recording = on; }

// Refers to the live list, not a snapshot: a later recorded call may move its elements, and reset
// empties it.
const std::vector<Call>& calls() { return state().calls; }

const GlutHandlers& glutHandlers() { return state().handlers; }

// Reduces a block of bytes to one number that fits among a call's arguments. Each step mixes in a
// byte and multiplies, wrapping at 32 bits, so the order of the bytes matters too. The result
// converts to double exactly, and size 0 gives the starting value without touching bytes.
double hashBytes(const unsigned char* bytes, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ bytes[i]) * 16777619u;
    }
    return h;
}

}  // namespace gl_recorder

using gl_recorder::record;
using gl_recorder::recordArray;

// GL 1.1

void glClear(GLbitfield mask) { record("glClear", {double(mask)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { record("glClearColor", {r, g, b, a}); }
void glShadeModel(GLenum mode) { record("glShadeModel", {double(mode)}); }
void glColorMaterial(GLenum face, GLenum mode) { record("glColorMaterial", {double(face), double(mode)}); }
void glEnable(GLenum cap) { record("glEnable", {double(cap)}); }
void glDisable(GLenum cap) { record("glDisable", {double(cap)}); }
void glLightModelfv(GLenum pname, const GLfloat* params) {
    // The ambient colour has four components; the other light model parameters are single values.
    recordArray("glLightModelfv", {double(pname)}, params, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* params) {
    recordArray("glLightfv", {double(light), double(pname)}, params, gl_recorder::lightValues(pname));
}
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    recordArray("glMaterialfv", {double(face), double(pname)}, params, gl_recorder::materialValues(pname));
}
void glMateriali(GLenum face, GLenum pname, GLint param) {
    record("glMateriali", {double(face), double(pname), double(param)});
}
void glMatrixMode(GLenum mode) { record("glMatrixMode", {double(mode)}); }
void glLoadIdentity() { record("glLoadIdentity", {}); }
void glPushMatrix() { record("glPushMatrix", {}); }
void glPopMatrix() { record("glPopMatrix", {}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { record("glScalef", {x, y, z}); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { record("glRotatef", {angle, x, y, z}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glViewport", {double(x), double(y), double(w), double(h)});
}
void glBegin(GLenum mode) { record("glBegin", {double(mode)}); }
void glEnd() { record("glEnd", {}); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { record("glNormal3f", {x, y, z}); }
void glTexCoord2f(GLfloat s, GLfloat t) { record("glTexCoord2f", {s, t}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { record("glColor3ub", {double(r), double(g), double(b)}); }
void glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) {
        // Names are handed out even while recording is off, since the caller goes on to use them.
        // They start at 1 because 0 is GL's default texture: after reset, a request for two gives
        // 1 and 2.
        textures[i] = gl_recorder::state().nextTexture++;
    }
    record("glGenTextures", {double(n)});
}
void glBindTexture(GLenum target, GLuint texture) { record("glBindTexture", {double(target), double(texture)}); }
void glPixelStorei(GLenum pname, GLint param) { record("glPixelStorei", {double(pname), double(param)}); }
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    record("glTexParameteri", {double(target), double(pname), double(param)});
}

// GLU

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz) {
    record("gluLookAt", {ex, ey, ez, cx, cy, cz, ux, uy, uz});
}
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}
GLint gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void* data) {
    if (gl_recorder::state().recording) {
        // Counts three bytes a pixel without row padding, whatever format and type say: 64 x 32
        // gives 6144. A width or height below 1 gives 0, as a negative one converted to size_t
        // would become huge.
        size_t size = width > 0 && height > 0 ? size_t(width) * size_t(height) * 3 : 0;
        double hash = gl_recorder::hashBytes(static_cast<const unsigned char*>(data), size);
        record("gluBuild2DMipmaps", {double(target), double(components), double(width),
                                     double(height), double(format), double(type), hash});
    }
    // Zero is GLU's code for success.
    return 0;
}

// GLUT

void glutInit(int* argc, char** argv) {
    std::string words;
    for (int i = 0; i < *argc; ++i) {
        // Joins the arguments with single spaces, so "viewer" and "a.3ds" are recorded as "viewer
        // a.3ds". argc and argv are left as they were, whereas the real glutInit takes out the
        // options it recognises.
        words += (i ? " " : "") + std::string(argv[i]);
    }
    record("glutInit", {double(*argc)}, words);
}
void glutInitDisplayMode(unsigned int mode) { record("glutInitDisplayMode", {double(mode)}); }
void glutInitWindowPosition(int x, int y) { record("glutInitWindowPosition", {double(x), double(y)}); }
void glutInitWindowSize(int w, int h) { record("glutInitWindowSize", {double(w), double(h)}); }
int glutCreateWindow(const char* title) {
    record("glutCreateWindow", {}, title);
    // A valid window identifier, as GLUT numbers its windows from 1.
    return 1;
}
void glutDisplayFunc(void (*handler)()) {
    // Stored even while recording is off, and a later registration replaces it. The recorded call
    // carries no argument, so which function was registered can be seen only through glutHandlers.
    gl_recorder::state().handlers.display = handler;
    record("glutDisplayFunc", {});
}
void glutReshapeFunc(void (*handler)(int, int)) {
    gl_recorder::state().handlers.reshape = handler;
    record("glutReshapeFunc", {});
}
void glutKeyboardFunc(void (*handler)(unsigned char, int, int)) {
    gl_recorder::state().handlers.keyboard = handler;
    record("glutKeyboardFunc", {});
}
void glutIdleFunc(void (*handler)()) {
    gl_recorder::state().handlers.idle = handler;
    record("glutIdleFunc", {});
}
// Returns at once, unlike the real loop.
void glutMainLoop() { record("glutMainLoop", {}); }
void glutSwapBuffers() { record("glutSwapBuffers", {}); }
