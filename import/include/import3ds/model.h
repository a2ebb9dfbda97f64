// SPDX-License-Identifier: MIT
// In-memory model filled by the 3DS import and read by drawing.
// Plain records with public fields. Positions are held with y up: a file point (x, y, z)
// is stored as (x, z, -y). Texture coordinates are held as stored.
#pragma once

#include "import3ds/export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Entries of a model's texture table; only materials 0..99 have a texture slot.
constexpr int TEXTURE_SLOTS = 100;

// Name fields hold at most 254 characters and their NUL.
constexpr int NAME_SIZE = 255;

struct Vec3 {
    float x;
    float y;
    float z;
};

struct Vec2 {
    float u;
    float v;
};

// One face: indices into the object's positions, normals and texCoords. They hold the
// file's 16-bit unsigned indices, so they lie in 0..65535.
struct Triangle {
    int32_t vertex[3];
};

struct FaceGroups;          // import3ds/face_groups.h
struct MaterialDetailList;  // import3ds/material_details.h
struct Keyframer;           // import3ds/keyframer.h

struct Material {
    char name[NAME_SIZE];        // NUL-terminated; empty when the block has no name
    char bitmapFile[NAME_SIZE];  // NUL-terminated; empty when the material has no bitmap
    uint8_t color[3];            // diffuse red, green, blue
};

// The four arrays are made with array new by the import and released only by
// freeModelArrays. Copying or relocating a MeshObject neither copies nor releases them.
struct MeshObject {
    int32_t vertexCount;    // entries of positions and of normals
    int32_t faceCount;      // entries of faces
    int32_t texCoordCount;  // entries of texCoords
    int32_t materialIndex;  // index into Model::materials, -1 when the group names no known material
    bool hasTexture;        // the object's material has a bitmap and a texture slot
    char name[NAME_SIZE];
    Vec3* positions;
    Vec3* normals;
    Vec2* texCoords;
    Triangle* faces;
    // Material groups and smoothing masks, only when the import was asked to keep them;
    // owned by the object and released by freeModelArrays.
    FaceGroups* faceGroups = nullptr;
};

struct Model {
    int32_t objectCount = 0;    // always objects.size()
    int32_t materialCount = 0;  // always materials.size()
    std::vector<Material> materials;
    std::vector<MeshObject> objects;
    uint32_t textureIds[TEXTURE_SLOTS] = {};  // GL texture of material i, 0 for none
    // Every material's further chunks, only when the import was asked to keep them; owned
    // by the model and released by freeModelArrays.
    MaterialDetailList* materialDetails = nullptr;
    // The node tree, tracks, mesh matrices, cameras and lights, only when the import was
    // asked to keep them; owned by the model and released by freeModelArrays.
    Keyframer* keyframer = nullptr;
};

// Releases the four arrays of every object (faces, normals, positions, texCoords, in this
// order), then its faceGroups, and sets the pointers to null; then the model's
// materialDetails and keyframer. Counts, lists and texture slots stay as they are.
IMPORT3DS_API void freeModelArrays(Model& model);
