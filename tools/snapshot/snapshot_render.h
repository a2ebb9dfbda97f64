// SPDX-License-Identifier: MIT
// Offscreen pictures drawn with the viewer's own frame code (viewer_core). Every function
// here needs a current GL context (OffscreenContext).
#pragma once

#include <cstdint>
#include <string>

#include "import3ds/model.h"
#include "model_framing.h"
#include "picture_look.h"

// The viewer's window size; `scene` pictures have it.
const int SCENE_WIDTH = 700;
const int SCENE_HEIGHT = 500;

// Imports the file (quietly) and uploads its materials' textures, found beside the file or
// in its texture folders (findTexture, texture/texture_lookup.h). A texture that cannot be
// found or decoded gives a warning on standard error and its material's objects are drawn untextured. False, with the reason
// in `error`, when nothing could be imported. With `faceGroups` the import keeps the
// objects' material and smoothing groups, which drawModelPicture draws.
// With `keyframer` it also keeps the keyframer, mesh matrices, cameras and lights.
bool loadSnapshotModel(Model& model, const std::string& path, std::string& error, bool faceGroups = false,
                       bool keyframer = false);

// Turns the model's material bitmaps into textures, the viewer's way (mipmapped RGB, linear
// filters), in ascending material order, looking for them from the model's folder
// `directory` (findTextureFrom).
void uploadSnapshotTextures(Model& model, const std::string& directory);

// Deletes the model's GL textures, so that a batch drawing many models in one context does
// not keep them all.
void releaseSnapshotTextures(Model& model);

// Draws the viewer's frame `frame` (0 = the first) of modelA and modelB, in a SCENE_WIDTH x
// SCENE_HEIGHT context whose state initGlState set.
void drawSceneFrame(uint64_t frame);

// The camera and lights of a one-model picture: the framing's projection and eye, the model
// turned by `yaw` degrees about the vertical axis through its centre, the neutral lights
// (picture_look.h). Leaves GL_MODELVIEW selected.
void placeModelCamera(const ModelFraming& framing, int width, int height, double yaw);

// Draws one model in a width x height context whose state initGlState set: the background
// cleared, framed by the vertices its faces use (frameModel), placeModelCamera's view and
// light, then renderModel. False when no face names a vertex to frame.
bool drawModelPicture(const Model& model, int width, int height, double yaw,
                      const Background& background = Background());
// The same with a framing of the caller's (frameModel of another model, for pictures of one
// scene at several frames that keep one view).
bool drawFramedModelPicture(const Model& model, const ModelFraming& framing, int width, int height, double yaw,
                            const Background& background);
