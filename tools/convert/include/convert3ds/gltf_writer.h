// SPDX-License-Identifier: MIT
// glTF 2.0 output, binary (.glb) or JSON (.gltf with its .bin and images beside it, or
// everything in data URIs). No GL.
//
// The document: one scene whose root node stands the file upright (a -90 degree turn about
// x for z-up files) and holds one node per object; one mesh per object with faces, one
// primitive per material group sharing the object's POSITION, NORMAL and TEXCOORD_0;
// indices in the smallest type; metallic-roughness materials; PNG or JPEG images.
#pragma once

#include <string>
#include <vector>

#include "convert3ds/converted_scene.h"

// Writes the scene to `output`. Every file is written whole (a temporary file renamed into
// place), the document last, so a reader never finds a document whose parts are missing;
// on failure the parts already written are removed. `written` lists every file made.
// False with a one-line reason in `error`.
bool writeGltf(const ConvertedScene& scene, const WriteSettings& settings, const std::string& output,
               std::vector<std::string>& written, std::string& error);

// The JSON document alone, for the given binary layout: exposed for the fuzz target and
// the tests, which check each accessor against the buffer. `binLength` gets the length of
// the binary buffer the document describes.
std::string gltfDocument(const ConvertedScene& scene, const WriteSettings& settings, const std::string& outputStem,
                         size_t& binLength);
