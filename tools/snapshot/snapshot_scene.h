// SPDX-License-Identifier: MIT
// `model --at FRAME` and `--camera NAME`: the scene a file's keyframer describes, every
// instance where its node puts it at the frame, framed as the scene stands at the file's
// current frame (so pictures of several frames share one view), or seen through one of the
// file's cameras. Needs a current GL context.
#pragma once

#include <string>

#include "import3ds/model.h"
#include "snapshot_gl/picture_batch.h"

// Draws the picture of `model` (imported with its keyframer kept, textures uploaded). False,
// with a line on standard error, when the camera is not in the file or nothing can be drawn.
// With `materials` (as loadSnapshotModel filled it) the instances are drawn with what their
// materials say, as drawModelPicture draws the stored model.
struct MaterialPicture;
bool drawScenePicture(const import3ds::Model& model, const std::string& path, const PictureSettings& settings,
                      MaterialPicture* materials = nullptr);
