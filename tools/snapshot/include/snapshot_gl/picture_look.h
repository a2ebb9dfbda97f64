// SPDX-License-Identifier: MIT
// The look of `model` and `-s` pictures, apart from the viewer's: neutral white light and a
// transparent or chosen background. The viewer's warm lights turn a grey part gold and a
// purple one red, and its black background hides black materials. `scene` pictures keep
// the viewer's look (frame.h). Every function here but parseBackground needs a current GL
// context.
#pragma once

#include <string>

#include "render/neutral_light.h"  // applyNeutralLighting, the light of model pictures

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
