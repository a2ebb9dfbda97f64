// The look of `model` and `-s` pictures, apart from the viewer's: neutral white light and a
// transparent or chosen background. The viewer's warm lights turn a grey part gold and a
// purple one red, and its black background hides black materials. `scene` pictures keep
// the viewer's look (frame.h). Every function here but parseBackground needs a current GL
// context.
#pragma once

#include <string>

struct Background {
    bool transparent = true;  // alpha 0 behind the model
    float rgb[3] = {0, 0, 0};  // 0..1, when opaque
};

// A colour name (black, white, grey or gray, red, green, blue, yellow, cyan, magenta) or
// #rrggbb, any letter case, as an opaque background; "transparent" or "none" for none.
// False when the text is neither.
bool parseBackground(const std::string& text, Background& background);

// Clears colour and depth to the background (alpha 0 when transparent).
void clearToBackground(const Background& background);

// A white key light from beside the camera (above and to the right of the eye) and a
// weaker white fill from the lower left, both directional, a grey ambient and a faint white
// highlight, so that a material's colour comes out as its own hue. Both sides of a face
// are lit, so faces whose winding points away from the camera are not black. Call under
// the identity modelview: the lights then stay fixed to the eye.
void applyNeutralLighting();
