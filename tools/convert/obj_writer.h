// SPDX-License-Identifier: MIT
// Wavefront OBJ output: NAME.obj (an `o` per object, `usemtl` per material group, explicit
// `vn` normals split as the smoothing groups say), NAME.mtl (colours and `map_Kd`) and the
// textures beside them. No GL.
#pragma once

#include <string>
#include <vector>

#include "convert3ds/converted_scene.h"

// Writes the scene to `output` (.obj) and its .mtl and images beside it, each file whole,
// the .obj last; on failure the files already written are removed. `written` lists every
// file made. False with a one-line reason in `error`.
bool writeObj(const ConvertedScene& scene, const WriteSettings& settings, const std::string& output,
              std::vector<std::string>& written, std::string& error);
