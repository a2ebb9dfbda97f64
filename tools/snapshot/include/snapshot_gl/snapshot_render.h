// SPDX-License-Identifier: MIT
// Offscreen pictures drawn with the drawing library's code (render/), the viewer's sample
// frame included. Every function here needs a current GL context (OffscreenContext).
#pragma once

#include <cstdint>
#include <string>

#include "mesh3ds/crease_normals.h"
#include "import3ds/model.h"
#include "render/material_drawing.h"
#include "snapshot_textures/model_framing.h"
#include "snapshot_gl/picture_look.h"
#include "mesh3ds/up_axis.h"

// What `model` and `-s` pictures draw beyond the plain model: the materials' details, the
// up axis and the crease angle of objects without smoothing groups.
struct MaterialPicture {
    UpAxis up = DEFAULT_UP_AXIS;
    float creaseDegrees = DEFAULT_CREASE_DEGREES;
    MaterialDrawing drawing;  // filled by loadSnapshotModel
};

// The viewer's window size; `scene` pictures have it.
const int SCENE_WIDTH = 700;
const int SCENE_HEIGHT = 500;

// Imports the file (quietly) and uploads its materials' textures, found beside the file or
// in its texture folders (findTexture, texture/texture_lookup.h). A texture that cannot be
// found or decoded gives a warning on standard error and its material's objects are drawn untextured. False, with the reason
// in `error`, when nothing could be imported. With `faceGroups` the import keeps the
// objects' material and smoothing groups, which drawModelPicture draws. With `materials` it
// keeps the material details too, turns the model to the chosen up axis and makes the
// textures through the material drawing (uploadMaterialTextures, same budget and warnings).
// With `keyframer` it also keeps the keyframer, mesh matrices, cameras and lights.
bool loadSnapshotModel(import3ds::Model& model, const std::string& path, std::string& error, bool faceGroups = false,
                       MaterialPicture* materials = nullptr, bool keyframer = false);

// Turns the model's material bitmaps into plain textures (uploadPlainTextures,
// material_drawing.h), looking for them from the model's folder `directory` under the
// snapshot's texture budget; a texture that cannot be made is a warning and its material's
// objects are drawn untextured.
void uploadSnapshotTextures(import3ds::Model& model, const std::string& directory);

// Deletes the model's GL textures, so that a batch drawing many models in one context does
// not keep them all.
void releaseSnapshotTextures(import3ds::Model& model);

// Draws the viewer's frame `frame` (0 = the first) of its two slots, here `first` (the
// viewer's bed29.3ds) and `second` (Banana.3ds), in a SCENE_WIDTH x SCENE_HEIGHT context
// whose state initGlState set.
void drawSceneFrame(const import3ds::Model& first, const import3ds::Model& second, uint64_t frame);

// The camera and lights of a one-model picture: the framing's projection and eye, the model
// turned by `yaw` degrees about the vertical axis through its centre, the neutral lights
// (picture_look.h). Leaves GL_MODELVIEW selected.
void placeModelCamera(const ModelFraming& framing, int width, int height, double yaw);

// Draws one model in a width x height context whose state initGlState set: the background
// cleared, framed by the vertices its faces use (frameModel), placeModelCamera's view and
// light, then renderModel. False when no face names a vertex to frame. With `materials`
// (as loadSnapshotModel filled it) the model is drawn with drawWithMaterials and its crease
// angle.
bool drawModelPicture(const import3ds::Model& model, int width, int height, double yaw,
                      const Background& background = Background(), MaterialPicture* materials = nullptr);
// The same with a framing of the caller's (frameModel of another model, for pictures of one
// scene at several frames that keep one view).
bool drawFramedModelPicture(const import3ds::Model& model, const ModelFraming& framing, int width, int height,
                            double yaw, const Background& background, MaterialPicture* materials = nullptr);
