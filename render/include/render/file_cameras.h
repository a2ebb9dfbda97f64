// SPDX-License-Identifier: MIT
// Looking through one of the file's own cameras: its eye, target and roll at the frame shown,
// its lens as the field of view. Needs a current GL context; no GLUT.
#pragma once

#include "mesh3ds/model_bounds.h"
#include "scene3ds/scene_evaluation.h"

// Projection and modelview of `view` for a width x height window, the neutral lights set
// under the identity as for the free camera; planes around `bounds`.
void placeSceneCamera(const CameraView& view, const ModelBounds& bounds, int width, int height);

// The next of the file's cameras after `current` (-1: the free camera), and after the last
// one the free camera again.
int nextCamera(int current, int cameraCount);
