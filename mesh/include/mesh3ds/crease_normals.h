// SPDX-License-Identifier: MIT
// Normals by crease angle, for objects whose file gives no smoothing groups: a face
// corner takes the normalised sum of the area-weighted normals of the faces around its
// vertex that meet its own face at no more than the crease angle, so edges sharper than
// the angle stay sharp, as a modelling program draws such an object. No GL.
#pragma once

#include "import3ds/model.h"
#include "mesh3ds/smoothing_normals.h"

// The crease angle the viewer's file mode and the snapshot tool use unless told otherwise.
constexpr float DEFAULT_CREASE_DEGREES = 60.0f;

// A vertex with more faces than this compares each face with up to that many running
// clusters instead of with every other face, so hostile files stay linear.
constexpr int CREASE_EXACT_FACES = 64;

// Computes the corners of `object` (safe to draw), in the layout of smoothingGroupNormals:
// draw vertex v below the object's vertexCount is vertex v with the normal of its first
// corner's set; corners whose faces give a different normal get draw vertices after. Two
// faces meet at the crease angle or less when their unit normals' dot product is at least
// cos(angle); degenerate faces join every set and add nothing. An angle of 180 or more
// smooths every vertex, one of 0 or less makes every face flat. False, with `out` empty,
// when an array cannot be allocated.
bool creaseAngleNormals(const import3ds::MeshObject& object, float creaseDegrees, SmoothedCorners& out);
