// SPDX-License-Identifier: MIT
// The rules every scene the writers take must keep, checked by the fuzz target and the
// tests: each accessor's data inside its object's block, every index below its vertex
// count and within its type (never the restart value), the bounds equal to the positions,
// unit normals, finite numbers everywhere, node links in range, animation samples counted
// per time. No GL.
#pragma once

#include "convert3ds/converted_scene.h"

// The first rule the scene breaks, or null when it keeps them all.
const char* convertedSceneProblem(const ConvertedScene& scene);

// The first rule the glTF document breaks (not a number written, a binary length that
// differs from the layout), or null.
const char* gltfDocumentProblem(const std::string& document);
