// Offscreen pictures drawn with the viewer's own frame code (viewer_core). Every function
// here needs a current GL context (OffscreenContext).
#pragma once

#include <cstdint>
#include <string>

#include "import3ds/model.h"

// The viewer's window size; `scene` pictures have it.
const int SCENE_WIDTH = 700;
const int SCENE_HEIGHT = 500;

// Imports the file (quietly) and uploads its materials' textures, found next to the file
// (see findTextureFile). A texture that cannot be found or decoded gives a warning on
// standard error and its material's objects are drawn untextured. False, with the reason
// in `error`, when nothing could be imported.
bool loadSnapshotModel(Model& model, const std::string& path, std::string& error);

// Turns the model's material bitmaps into textures, the viewer's way (mipmapped RGB, linear
// filters), in ascending material order.
void uploadSnapshotTextures(Model& model, const std::string& directory);

// Draws the viewer's frame `frame` (0 = the first) of modelA and modelB, in a SCENE_WIDTH x
// SCENE_HEIGHT context whose state initGlState set.
void drawSceneFrame(uint64_t frame);

// Draws one model in a width x height context whose state initGlState set: framed by its
// bounding box (see frameModel), turned by `yaw` degrees about the vertical axis through the
// box's centre, lit by the viewer's lights. False when the model has no vertex to frame.
bool drawModelPicture(const Model& model, int width, int height, double yaw);
