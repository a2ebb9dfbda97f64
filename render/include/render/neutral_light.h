// SPDX-License-Identifier: MIT
// The light of the viewer's file mode and of the snapshot tool's model pictures, apart from
// the sample mode's warm lights (which turn a grey part gold and a purple one red). Needs a
// current GL context; no GLUT.
#pragma once

// A white key light from beside the camera (above and to the right of the eye) and a
// weaker white fill from the lower left, both directional, a grey ambient and a faint white
// highlight, so that a material's colour comes out as its own hue. Both sides of a face
// are lit, so faces whose winding points away from the camera are not black. Call under
// the identity modelview: the lights then stay fixed to the eye. Lighting ends up enabled.
void applyNeutralLighting();
