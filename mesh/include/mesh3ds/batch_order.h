// SPDX-License-Identifier: MIT
// The order in which see-through batches are drawn: back to front from the eye, by the
// centre of each batch's corners, worked out anew for every frame. No GL.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh3ds/draw_mesh.h"

// The mean position of each batch's corners, in model coordinates; (0, 0, 0) for a batch
// without corners.
std::vector<import3ds::Vec3> batchCentres(const DrawMesh& mesh);

// Sorts `batches` (indices into `centres`) so that the one farthest from the eye comes
// first, under the column-major modelview matrix (the eye looks down -z). Ties keep their
// order, so a frame is drawn the same way every time.
void sortBackToFront(const std::vector<import3ds::Vec3>& centres, const double (&modelview)[16], std::vector<uint32_t>& batches);
