// SPDX-License-Identifier: MIT
// One object of an imported model made ready for the writers: the vertex arrays of the
// corners (split where smoothing groups give one vertex several normals), one index list
// per material group, and the bounds glTF wants, all in one byte block laid out as the
// glTF buffer holds it. No GL.
//
// Coordinates are the file's own (z up), undoing the importer's y-up storage: the writers
// turn the scene upright at its root (glTF) or on output (OBJ), as --up asks. Texture
// coordinates are stored as glTF reads them: t measured from the image's top row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import3ds/model.h"
#include "convert3ds/output_material.h"

struct PreparedPrimitive {
    int32_t materialIndex = -1;  // into import3ds::Model::materials, -1 for none
    uint32_t indexCount = 0;     // three per triangle
    uint32_t maxIndex = 0;
    uint32_t indexBytes = 4;     // 1, 2 or 4: the smallest that holds every index and is not
                                 // the type's all-ones value (glTF's primitive restart)
    size_t indexOffset = 0;      // into PreparedObject::data, a multiple of 4
};

struct PreparedObject {
    std::string name;
    uint32_t vertexCount = 0;
    bool hasTexCoords = false;
    float minPosition[3] = {0, 0, 0};
    float maxPosition[3] = {0, 0, 0};
    // Tightly packed float arrays: positions (xyz), normals (xyz), texture coordinates (st).
    size_t positionOffset = 0;
    size_t normalOffset = 0;
    size_t texCoordOffset = 0;
    int32_t bakedMaterial = -1;  // the material whose map placement the texture coordinates hold
    std::vector<PreparedPrimitive> primitives;
    std::vector<uint8_t> data;  // every array, each beginning on a multiple of 4

    const float* positions() const { return reinterpret_cast<const float*>(data.data() + positionOffset); }
    const float* normals() const { return reinterpret_cast<const float*>(data.data() + normalOffset); }
    const float* texCoords() const { return reinterpret_cast<const float*>(data.data() + texCoordOffset); }
    // Index k of primitive p, whatever its width.
    uint32_t index(const PreparedPrimitive& p, size_t k) const;
};

// What the preparation had to change, counted for the report.
struct PreparationCounts {
    uint64_t nonFiniteValues = 0;  // coordinates or texture coordinates that were NaN or infinite, set to 0
    uint64_t zeroNormals = 0;      // corners whose faces give no direction (degenerate), given +z
};

struct PrepareSettings {
    // Objects without smoothing groups get crease-angle normals at this angle (degrees).
    float creaseDegrees = 60.0f;
    // One per model material; null: no material has a map placement.
    const std::vector<OutputMaterial>* looks = nullptr;
};

// Prepares a model object that is safe to draw (isModelSafeToDraw). Faces are ordered as
// the viewer draws them: the faces in no material group first in the object's material,
// then each group's faces in its material (a face several groups list goes with the last);
// empty runs give no primitive. With smoothing masks each corner takes the normal of its
// smoothing groups; without them, of the faces meeting its face at the crease angle or less.
// An object whose faces are all in one textured material with a map placement gets the
// placement baked into its texture coordinates (bakedMaterial); others keep them as stored
// and the writer puts the placement in the material. False when memory ran out.
bool prepareObject(const import3ds::Model& model, const import3ds::MeshObject& object, const PrepareSettings& settings, PreparedObject& out,
                   PreparationCounts& counts);

// Releases the arrays of one object of `model` (as freeModelArrays does for all), so that
// a conversion holds each object once: as imported or as prepared.
void releaseObjectArrays(import3ds::MeshObject& object);
