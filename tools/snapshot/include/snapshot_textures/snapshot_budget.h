// SPDX-License-Identifier: MIT
// The budgets of 3ds-snapshot, which file managers run on every model they show: what an
// import may allocate (the rule of tools/import_budget.h unless --memory-limit is given),
// how many texture pixels and how many faces one picture may take. No GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import3ds/model.h"
#include "import_budget/import_budget.h"

// Decoded texture pixels of one model, all its textures together: 4096 x 4096, or sixteen
// 1024 x 1024 textures. A texture past what is left is refused and its objects are drawn
// untextured; decoding and mipmapping that much stays within a thumbnail's time.
constexpr uint64_t SNAPSHOT_TEXTURE_PIXELS = uint64_t{1} << 24;

// Faces drawn in one picture. Drawn from buffers, one draw per material group, llvmpipe
// takes about 0.1 us a face, but the flattened copy of the model costs memory and time
// too: at 2^21 faces a 63 MB file of honest meshes took 1.7 s and 470 MB of the 512 MB
// budget on a loaded machine. A model with more faces is thinned evenly (see
// thinForPicture). Real models and the samples have far fewer (bed29.3ds: about 3000).
constexpr int64_t SNAPSHOT_FACES = int64_t{1} << 20;

// Set by main from the command line.
MemoryLimitOption& snapshotMemoryOption();

// Takes `--memory-limit BYTES` out of argv (argc shrinks), wherever it stands. False, with
// the reason in `error`, when its value is not a byte count.
bool takeMemoryLimitOption(int& argc, char** argv, std::string& error);

// Makes the model cheap to draw without changing what a picture shows: objects with
// neither vertices nor faces are dropped (their arrays released), and when more than
// `maxFaces` faces remain, every object keeps every k-th face from its first, k being the
// smallest step that brings the total to maxFaces plus at most one face per object.
// Returns k (1: no face dropped).
int64_t thinForPicture(import3ds::Model& model, int64_t maxFaces);
