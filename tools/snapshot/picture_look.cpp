// SPDX-License-Identifier: MIT
#include "snapshot_gl/picture_look.h"

#include <GL/gl.h>

namespace {

struct NamedColour {
    const char* name;
    unsigned rgb;
};

const NamedColour NAMES[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF}, {"grey", 0x808080}, {"gray", 0x808080},
    {"red", 0xFF0000},   {"green", 0x00FF00}, {"blue", 0x0000FF}, {"yellow", 0xFFFF00},
    {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF},
};

// Changes ASCII letters only, whatever the locale.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Accepts lower-case digits only, so the text must have gone through lower() first. On failure
// `rgb` may hold the digits read so far; only the return value tells whether it counts.
bool parseHex(const std::string& text, unsigned& rgb) {
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            return false;
        }
        rgb = rgb << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

}  // namespace

bool parseBackground(const std::string& text, Background& background) {
    const std::string t = lower(text);
    if (t == "transparent" || t == "none") {
        // A fresh Background is transparent with black, which also drops any colour set earlier.
        background = Background();
        return true;
    }
    unsigned rgb = 0;
    bool known = parseHex(t, rgb);
    for (const NamedColour& n : NAMES) {
        if (!known && t == n.name) {
            rgb = n.rgb;
            known = true;
        }
    }
    if (!known) {
        // `background` has not been touched yet, so the caller keeps its former value when the
        // text is not understood.
        return false;
    }
    background.transparent = false;
    for (int i = 0; i < 3; ++i) {
        // The shifts 16, 8 and 0 pick red, green and blue: "#ff8000" gives 255, 128 and 0, stored
        // as 1.0, about 0.502 and 0.
        background.rgb[i] = static_cast<float>((rgb >> (16 - 8 * i)) & 0xFF) / 255.0f;
    }
    return true;
}

void clearToBackground(const Background& background) {
    glClearColor(background.rgb[0], background.rgb[1], background.rgb[2], background.transparent ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
