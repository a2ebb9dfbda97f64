// SPDX-License-Identifier: MIT
// A model ready for the writers: its prepared objects, the look of each material and the
// textures found for them, and how the output should stand. No GL.
#pragma once

#include <string>
#include <vector>

#include "convert3ds/output_material.h"
#include "convert3ds/prepared_mesh.h"
#include "convert3ds/scene_graph.h"
#include "mesh3ds/up_axis.h"
#include "convert3ds/texture_export.h"

enum class OutputFormat { Glb, Gltf, Obj };

// Which file axis points up (mesh/up_axis.h, as the viewer takes it): 3DS files are z up;
// glTF and OBJ readers expect y up.

struct ConvertedScene {
    std::string name;                     // the input's file name without its extension
    std::vector<PreparedObject> objects;  // in file order
    std::vector<OutputMaterial> looks;      // one per model material
    MaterialTextures textures;
    SceneGraph graph;  // the nodes under the root; every object once, as stored, when empty
    // Metres per file unit: the file's master scale, on the root node (glTF) or the
    // vertices (OBJ).
    float unitScale = 1.0f;
};

struct WriteSettings {
    OutputFormat format = OutputFormat::Glb;
    bool embed = false;  // .gltf: buffer and images as data URIs instead of files beside it
    UpAxis up = UpAxis::Z;
};

// Names of the files written beside `output` ("NAME.bin", "NAME-wood.png"): characters
// outside [A-Za-z0-9._-] become '_', so the names are URIs as they stand.
std::string sidecarName(const std::string& outputStem, const std::string& suffix);
std::string safeFileName(const std::string& text);
