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

}  // namespace

bool displayOpens(const CommandLine& line) {
    const char* name = displayName(line);
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        std::fprintf(stderr, "3ds-viewer: cannot open the display %s\n",
                     name != nullptr && name[0] != '\0' ? name : "(DISPLAY is not set)");
        return false;
    }
    XCloseDisplay(display);
    return true;
}

