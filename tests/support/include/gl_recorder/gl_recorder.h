// SPDX-License-Identifier: MIT
// A recording stand-in for the GL, GLU and GLUT functions the viewer calls. Linking this
// library defines those functions in the program itself, so the real libraries are neither
// needed nor loaded: every call lands in a list with its arguments instead. Values are kept
// as doubles (floats and integers convert exactly); array arguments are expanded in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace gl_recorder {

struct Call {
    std::string name;
    std::vector<double> args;
    std::string text;  // a string argument: the window title, glutInit's argv

    bool operator==(const Call& other) const {
        return name == other.name && args == other.args && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Call& call);

// Expected calls in tests: call("glVertex3f", {1.0f, 2.0f, 3.0f}).
Call call(const char* name, std::initializer_list<double> args = {}, const char* text = "");

// Clears the list, turns recording on and makes glGenTextures count from 1 again.
void reset();
// With recording off every stand-in returns at once (glGenTextures still hands out names):
// for timing the drawing code without any GL work.
void setRecording(bool on);
const std::vector<Call>& calls();

// The handlers given to GLUT, null until registered.
struct GlutHandlers {
    void (*display)() = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*idle)() = nullptr;
};
const GlutHandlers& glutHandlers();

// FNV-1a of the bytes; gluBuild2DMipmaps records this of its width x height x 3 pixel bytes.
double hashBytes(const unsigned char* bytes, size_t size);

}  // namespace gl_recorder
