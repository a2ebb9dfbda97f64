// SPDX-License-Identifier: MIT
// From a held mesh to a scene object and files: the helpers every sample design shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers3ds/chunk_writer.h"
#include "sample_geometry.h"
#include "sample_noise.h"

namespace samples {

// The mesh as a file object: held (x, y, z) stored as (x, -z, y), texture coordinates when
// `textured`. False, with a message, for a mesh past the format's 65535 vertices or faces
// or one wound inward.
bool toObject(const std::string& name, const Mesh& m, const std::string& material, bool textured,
              SceneObject& out);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeImage(const std::string& dir, const char* name, const Image& img);

}  // namespace samples
