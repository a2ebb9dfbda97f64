// SPDX-License-Identifier: MIT
// Opening the display once before GLUT does.
#include "display_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

namespace {

// The display GLUT will open: -display's value, else $DISPLAY.
const char* displayName(const CommandLine& line) {
    for (int i = 1; i + 1 < line.glutArgCount; ++i) {
        if (std::strcmp(line.glutArgs[i], "-display") == 0) {
            return line.glutArgs[i + 1];
        }
    }
    return std::getenv("DISPLAY");
}

Display* probe = nullptr;

}  // namespace

bool openDisplayProbe(const CommandLine& line) {
    const char* name = displayName(line);
    probe = XOpenDisplay(name);
    if (probe == nullptr) {
        std::fprintf(stderr, "3ds-viewer: cannot open the display %s\n",
                     name != nullptr && name[0] != '\0' ? name : "(DISPLAY is not set)");
        return false;
    }
    return true;
}

void closeDisplayProbe() {
    if (probe != nullptr) {
        XCloseDisplay(probe);
        probe = nullptr;
    }
}

