// SPDX-License-Identifier: MIT
// Drawing a model with what its materials say (material_look.h): the texture placed and
// wrapped as its map says and blended with the colour by its percentage, the highlight,
// glow and sides of each material, and see-through batches blended over the opaque ones,
// back to front. Used by the viewer's file mode and the snapshot tool's model pictures;
// the sample mode and the scene pictures keep GpuMesh::draw. Needs a current GL context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mesh3ds/batch_order.h"
#include "mesh3ds/material_look.h"
#include "render/mesh_drawing.h"

struct MaterialDrawing {
    std::vector<MaterialLook> looks;       // per material
    std::vector<AlphaKind> textureAlpha;   // per material: the alpha of its uploaded texture
    std::vector<uint8_t> opacityOnly;      // per material: its texture is an opacity map alone
    std::vector<import3ds::Vec3> centres;             // per batch, for the back-to-front order
    mutable std::vector<uint32_t> seeThrough;  // scratch of every frame
};

// The looks of the model's materials and the centres of the mesh's batches; call before
// the mesh is uploaded (GpuMesh::upload gives its arrays to GL).
void prepareMaterialDrawing(const import3ds::Model& model, const DrawMesh& mesh, MaterialDrawing& drawing);

// Called for a texture that could not be made: the material, the file, the reason.
using TextureFailure = std::function<void(int32_t material, const char* file, const std::string& reason)>;

// Makes the textures of materials 0..TEXTURE_SLOTS-1 into model.textureIds: the texture
// map's file (with its alpha channel when it has one) and the opacity map's, looked up from
// `directory` (findTextureFrom), baked with the material's look (bakeTexture), wrapped as
// the map says. A texture that needs nothing of the look is uploaded exactly as the plain
// file mode does. `pixelBudget` (0: none) caps the decoded pixels of all textures together,
// `perTexture` (0: none) those of each one.
void uploadMaterialTextures(import3ds::Model& model, MaterialDrawing& drawing, const std::string& directory,
                            uint64_t pixelBudget, uint64_t perTexture, const TextureFailure& failed);

// The plain textures of materials 0..TEXTURE_SLOTS-1 into model.textureIds, as the sample
// mode makes them (uploadTextureImage: mipmapped RGB, linear filters), in ascending material
// order: the texture map's file found and decoded with the same lookup, budgets and reasons
// as uploadMaterialTextures; nothing of the look applied. A failed slot stays 0.
void uploadPlainTextures(import3ds::Model& model, const std::string& directory, uint64_t pixelBudget,
                         uint64_t perTexture, const TextureFailure& failed);

struct MaterialDrawSettings {
    bool textures = true;
    bool transparency = true;  // false: every batch opaque, in one pass
};

// Every batch of `mesh`: the opaque ones (cut-outs with an alpha test) first, then the
// see-through ones back to front under the current modelview, blended, without writing
// depth. Lighting, polygon mode and matrices are the caller's; the texture matrix, culling,
// blending and material state are left as GL starts them.
void drawWithMaterials(const GpuMesh& mesh, const import3ds::Model& model, const MaterialDrawing& drawing,
                       const MaterialDrawSettings& settings);
